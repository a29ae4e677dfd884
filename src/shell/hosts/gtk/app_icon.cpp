#include "shell/hosts/gtk/app_icon.hpp"

namespace brisvane::shell::desktop {

namespace {

GdkPixbuf* decode(std::string_view png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return nullptr;
  GdkPixbuf* image = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    image = gdk_pixbuf_loader_get_pixbuf(loader);
    if (image != nullptr) g_object_ref(image);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return image;
}

}  // namespace

GdkPixbuf* load_app_icon(int size) {
  const auto images = app_icon_images();
  if (images.empty()) return nullptr;
  for (const auto& image : images) {
    if (image.size == size) return decode(image.png);
  }
  return decode(images.back().png);
}

GList* load_app_icon_list() {
  GList* list = nullptr;
  for (const auto& image : app_icon_images()) {
    if (GdkPixbuf* decoded = decode(image.png)) list = g_list_append(list, decoded);
  }
  return list;
}

}  // namespace brisvane::shell::desktop
