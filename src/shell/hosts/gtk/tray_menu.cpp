#include "shell/hosts/gtk/tray_menu.hpp"

#include <cstdio>
#include <exception>

namespace brisvane::shell::desktop {

void run_tray_action(const std::function<void()>& action) noexcept {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brisvane: a tray action failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "brisvane: a tray action failed\n");
  }
}

GtkWidget* new_tray_menu(const Tray::Actions& actions) {
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  for (const auto& entry : kTrayMenu) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.label);
    gtk_widget_set_name(item, entry.name);
    g_signal_connect_swapped(item, "activate", G_CALLBACK(+[](const std::function<void()>* run) {
                               run_tray_action(*run);
                             }),
                             const_cast<std::function<void()>*>(&(actions.*entry.action)));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  return menu;
}

}  // namespace brisvane::shell::desktop
