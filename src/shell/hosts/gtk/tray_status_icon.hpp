#pragma once

// The tray icon for XEmbed trays (X11 panels without a StatusNotifierWatcher).

#include <gtk/gtk.h>

#include "shell/hosts/gtk/tray.hpp"

namespace brisvane::shell::desktop {

class StatusIconTray {
 public:
  // Starts hidden. `actions` must outlive the icon. Main thread, as is everything here.
  explicit StatusIconTray(const Tray::Actions& actions);
  ~StatusIconTray();
  StatusIconTray(const StatusIconTray&) = delete;
  StatusIconTray& operator=(const StatusIconTray&) = delete;

  void set_visible(bool visible);
  // Visible and docked in a tray host; false while there is none, or on Wayland.
  bool is_embedded() const;

 private:
  static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, StatusIconTray* self);
  static void on_popup_menu(GtkStatusIcon* icon, guint button, guint activate_time,
                            StatusIconTray* self);

  const Tray::Actions& actions_;
  GtkWidget* menu_ = nullptr;
  GtkStatusIcon* icon_ = nullptr;
};

}  // namespace brisvane::shell::desktop
