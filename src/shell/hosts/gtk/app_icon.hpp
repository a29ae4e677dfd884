#pragma once

// The application icon, compiled in from icons/appicon_<size>.png.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>
#include <string_view>

namespace brisvane::shell::desktop {

struct IconImage {
  int size;
  std::string_view png;
};

// Every embedded size, smallest first.
std::span<const IconImage> app_icon_images();

// A new reference to the icon decoded at `size` (one of the embedded sizes, else the largest);
// nullptr if it cannot be decoded.
GdkPixbuf* load_app_icon(int size);

// All embedded sizes decoded, for gtk_window_set_default_icon_list. Free with
// g_list_free_full(list, g_object_unref).
GList* load_app_icon_list();

}  // namespace brisvane::shell::desktop
