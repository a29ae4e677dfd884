#pragma once

// The window the bridge acts on. The dispatcher is built before the window exists, so the window
// is attached once it does; until then window operations find no main window.

#include <atomic>

#include "shell/window_control.hpp"

namespace brisvane::shell {

class AttachedWindow {
 public:
  // `window` must outlive its attachment; attach(nullptr) detaches.
  void attach(WindowControl* window) noexcept { window_.store(window); }
  WindowControl* get() const noexcept { return window_.load(); }

 private:
  std::atomic<WindowControl*> window_{nullptr};
};

}  // namespace brisvane::shell
