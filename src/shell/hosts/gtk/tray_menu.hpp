#pragma once

// The tray's menu entries, shared by the GTK menu and the D-Bus menu.

#include <gtk/gtk.h>

#include <array>
#include <cstdint>

#include "shell/hosts/gtk/tray.hpp"

namespace brisvane::shell::desktop {

struct TrayMenuEntry {
  std::int32_t id;  // the D-Bus menu's item id; 0 is the menu itself
  const char* name;
  const char* label;
  std::function<void()> Tray::Actions::*action;
};

// Top to bottom.
inline constexpr std::array<TrayMenuEntry, 2> kTrayMenu{{
    {1, "show", "Show Brisvane", &Tray::Actions::show},
    {2, "quit", "Quit Brisvane", &Tray::Actions::quit},
}};

// Runs a tray action from a GTK or D-Bus callback: a failure is logged there, as nothing may
// unwind through the C frames that called it.
void run_tray_action(const std::function<void()>& action) noexcept;

// A GtkMenu with the entries, owned by the caller (release with gtk_widget_destroy and
// g_object_unref). `actions` must outlive it.
GtkWidget* new_tray_menu(const Tray::Actions& actions);

}  // namespace brisvane::shell::desktop
