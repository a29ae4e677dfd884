#pragma once

// The tray icon as a StatusNotifierItem on the session bus, with its menu exported as a D-Bus
// menu. It registers with the StatusNotifierWatcher whenever one is on the bus and follows the
// watcher coming and going.

#include <functional>
#include <memory>
#include <string>

#include "shell/hosts/gtk/tray.hpp"
#include "util/result.hpp"

namespace brisvane::shell::desktop {

class StatusNotifierTray {
 public:
  // Connects to the session bus and exports the item; fails when there is no session bus.
  // `actions` must outlive the item. `changed` runs whenever is_shown() may have changed. Main
  // thread, as is everything here: the bus calls are served by the main loop.
  static util::Result<std::unique_ptr<StatusNotifierTray>, std::string> create(
      const Tray::Actions& actions, std::function<void()> changed);
  virtual ~StatusNotifierTray() = default;

  // Registered with a watcher that has a host to show the item.
  virtual bool is_shown() const = 0;
  // False until the first answer about the watcher, so a tray of another kind does not show for
  // a moment where the item is about to appear.
  virtual bool is_settled() const = 0;

 protected:
  StatusNotifierTray() = default;
};

}  // namespace brisvane::shell::desktop
