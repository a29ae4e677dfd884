#pragma once

// The tray icon with its two-item menu.

#include <functional>
#include <memory>

namespace brisvane::shell::desktop {

class Tray {
 public:
  struct Actions {
    std::function<void()> show;  // left click, or "Show Brisvane"
    std::function<void()> quit;  // "Quit Brisvane"
  };

  // Builds the icon and its menu on the main thread.
  static std::unique_ptr<Tray> create(Actions actions);
  virtual ~Tray() = default;

 protected:
  Tray() = default;
};

}  // namespace brisvane::shell::desktop
