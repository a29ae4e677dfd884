// The tray is a GtkStatusIcon rather than an Ayatana AppIndicator: the indicator protocol only
// ever shows a menu and reports no left click, while a left click on this icon must bring the
// window back. GtkStatusIcon is deprecated in GTK 3 but still embeds in every XEmbed tray and
// reports both the left button and the menu request; this file builds with deprecation
// warnings off for that reason.

#include <gtk/gtk.h>

#include "shell/desktop/app_icon.hpp"
#include "shell/desktop/tray.hpp"

namespace brisvane::shell::desktop {

namespace {

class StatusIconTray final : public Tray {
 public:
  explicit StatusIconTray(Actions actions) : actions_(std::move(actions)) {
    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    add_item("show", "Show Brisvane", &actions_.show);
    add_item("quit", "Quit Brisvane", &actions_.quit);
    gtk_widget_show_all(menu_);

    GdkPixbuf* image = load_app_icon(256);
    icon_ = image != nullptr ? gtk_status_icon_new_from_pixbuf(image) : gtk_status_icon_new();
    if (image != nullptr) g_object_unref(image);
    gtk_status_icon_set_name(icon_, "main");
    gtk_status_icon_set_title(icon_, "Brisvane");
    gtk_status_icon_set_tooltip_text(icon_, "Brisvane");
    g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup_menu), this);
    gtk_status_icon_set_visible(icon_, TRUE);
  }

  ~StatusIconTray() override {
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }

 private:
  void add_item(const char* id, const char* label, std::function<void()>* action) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    gtk_widget_set_name(item, id);
    g_signal_connect_swapped(item, "activate", G_CALLBACK(+[](std::function<void()>* run) {
                               if (*run) (*run)();
                             }),
                             action);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
  }

  // Only a released left button shows the window; presses, double-click presses and the other
  // buttons do not (the menu comes through popup-menu).
  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, StatusIconTray* self) {
    if (event->type == GDK_BUTTON_RELEASE && event->button == GDK_BUTTON_PRIMARY) {
      if (self->actions_.show) self->actions_.show();
      return TRUE;
    }
    return FALSE;
  }

  static void on_popup_menu(GtkStatusIcon* icon, guint button, guint activate_time,
                            StatusIconTray* self) {
    gtk_menu_popup(GTK_MENU(self->menu_), nullptr, nullptr, gtk_status_icon_position_menu, icon,
                   button, activate_time);
  }

  Actions actions_;
  GtkWidget* menu_ = nullptr;
  GtkStatusIcon* icon_ = nullptr;
};

}  // namespace

std::unique_ptr<Tray> Tray::create(Actions actions) {
  return std::make_unique<StatusIconTray>(std::move(actions));
}

}  // namespace brisvane::shell::desktop
