#pragma once

// The tray's menu as a D-Bus menu (com.canonical.dbusmenu): StatusNotifierItem hosts read its
// layout and draw it themselves, and send back which entry was chosen.

#include <gio/gio.h>

#include <memory>
#include <string>

#include "shell/hosts/gtk/tray.hpp"
#include "util/result.hpp"

namespace brisvane::shell::desktop {

struct TrayMenuEntry;

class DbusMenu {
 public:
  // Exports the menu at `path` on `connection`, served by the main loop. `actions` must outlive
  // the menu.
  static util::Result<std::unique_ptr<DbusMenu>, std::string> export_on(
      GDBusConnection* connection, const char* path, const Tray::Actions& actions);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Tells hosts that hold an earlier copy of the layout to read it again.
  void announce_layout();

 private:
  DbusMenu(GDBusConnection* connection, const char* path, const Tray::Actions& actions);
  // Runs the action of `entry`; nothing for the menu's own node (nullptr).
  void choose(const TrayMenuEntry* entry);
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* args, GDBusMethodInvocation* invocation,
                      gpointer data);
  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* property, GError** error, gpointer);

  GDBusConnection* connection_;
  std::string path_;
  const Tray::Actions& actions_;
  guint object_ = 0;
};

}  // namespace brisvane::shell::desktop
