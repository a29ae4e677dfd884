// A GtkStatusIcon rather than an Ayatana AppIndicator for the XEmbed case: the indicator library
// only ever shows a menu and reports no left click, while a left click on this icon must bring the
// window back. GtkStatusIcon is deprecated in GTK 3 but still embeds in every XEmbed tray and
// reports both the left button and the menu request; this file builds with deprecation warnings
// off for that reason.

#include "shell/hosts/gtk/tray_status_icon.hpp"

#include "shell/hosts/gtk/app_icon.hpp"
#include "shell/hosts/gtk/tray_menu.hpp"

namespace brisvane::shell::desktop {

StatusIconTray::StatusIconTray(const Tray::Actions& actions)
    : actions_(actions), menu_(new_tray_menu(actions)) {
  GdkPixbuf* image = load_app_icon(256);
  icon_ = GTK_STATUS_ICON(g_object_new(GTK_TYPE_STATUS_ICON, "visible", FALSE, "pixbuf", image,
                                       "title", "Brisvane", "tooltip-text", "Brisvane", nullptr));
  if (image != nullptr) g_object_unref(image);
  gtk_status_icon_set_name(icon_, "main");
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button_release), this);
  g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup_menu), this);
}

StatusIconTray::~StatusIconTray() {
  g_signal_handlers_disconnect_by_data(icon_, this);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_object_unref(icon_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void StatusIconTray::set_visible(bool visible) {
  gtk_status_icon_set_visible(icon_, visible);
}

bool StatusIconTray::is_embedded() const {
  return gtk_status_icon_get_visible(icon_) && gtk_status_icon_is_embedded(icon_);
}

// Only a released left button shows the window; presses, double-click presses and the other
// buttons do not (the menu comes through popup-menu).
gboolean StatusIconTray::on_button_release(GtkStatusIcon*, GdkEventButton* event,
                                           StatusIconTray* self) {
  if (event->type == GDK_BUTTON_RELEASE && event->button == GDK_BUTTON_PRIMARY) {
    run_tray_action(self->actions_.show);
    return TRUE;
  }
  return FALSE;
}

void StatusIconTray::on_popup_menu(GtkStatusIcon* icon, guint button, guint activate_time,
                                   StatusIconTray* self) {
  gtk_menu_popup(GTK_MENU(self->menu_), nullptr, nullptr, gtk_status_icon_position_menu, icon,
                 button, activate_time);
}

}  // namespace brisvane::shell::desktop
