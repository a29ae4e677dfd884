#pragma once

// The window the bridge acts on. The dispatcher is built before the window exists, so the window
// is attached once it does; until then window operations find no main window.
//
// A caller never holds the window itself, only the right to use it for one call: with_window
// keeps the attachment for the length of the call, and attach waits until no call is using the
// window it replaces. So the owner may destroy its window as soon as it has detached it, whatever
// thread the callers run on.

#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

#include "shell/bridge/window_control.hpp"

namespace brisvane::shell {

class AttachedWindow {
 public:
  // `window` must outlive its attachment; attach(nullptr) detaches. Returns once every call on
  // the previous window has returned. Never call it from inside with_window.
  void attach(WindowControl* window) {
    std::unique_lock exclusive(lock_);
    window_ = window;
  }

  // Runs `call(window)` while the window stays attached and gives its result; `when_detached`
  // when there is no window. Calls may overlap each other; do not nest them.
  template <typename Call, typename Result = std::invoke_result_t<Call&, WindowControl&>>
  Result with_window(Call&& call, Result when_detached) const {
    std::shared_lock shared(lock_);
    if (window_ == nullptr) return when_detached;
    return call(*window_);
  }

 private:
  mutable std::shared_mutex lock_;
  WindowControl* window_ = nullptr;  // guarded by lock_
};

}  // namespace brisvane::shell
