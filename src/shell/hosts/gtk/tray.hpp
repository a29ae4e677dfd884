#pragma once

// The tray icon with its two-item menu. It shows through whichever tray the desktop has: a
// StatusNotifierItem when a watcher runs on the session bus (KDE, GNOME's indicator extension,
// the Wayland panels), else an XEmbed tray icon.

#include <functional>
#include <memory>

namespace brisvane::shell::desktop {

class Tray {
 public:
  struct Actions {
    std::function<void()> show;  // left click, or "Show Brisvane"
    std::function<void()> quit;  // "Quit Brisvane"
  };

  // Builds the icon and its menu on the main thread; the actions run there.
  static std::unique_ptr<Tray> create(Actions actions);
  virtual ~Tray() = default;

  // Whether the icon can be seen right now, so a hidden window has a way back: the item is
  // registered with a watcher that has a host, or the XEmbed icon is embedded. Main thread.
  virtual bool is_shown() const = 0;

 protected:
  Tray() = default;
};

}  // namespace brisvane::shell::desktop
