#pragma once

// WindowControl for the GTK main window. Every call runs on the main thread; calls from other
// threads wait for it there.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>

#include "shell/desktop/main_thread.hpp"
#include "shell/window_control.hpp"

namespace brisvane::shell::desktop {

class GtkWindowControl final : public WindowControl {
 public:
  explicit GtkWindowControl(std::shared_ptr<MainThread> main) : main_(std::move(main)) {}

  // Main thread. The window is forgotten (detach) when it is destroyed.
  void attach(GtkWindow* window) { window_ = window; }
  void detach() { window_ = nullptr; }
  // Main thread. hide() fails unless `tray_shown` (asked on the main thread) says a tray icon is
  // there to bring the window back.
  void attach_tray(std::function<bool()> tray_shown) { tray_shown_ = std::move(tray_shown); }

  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void toggle_maximize() override;
  bool is_maximized() override;
  void close() override;
  void start_dragging() override;
  WindowResult hide() override;
  void show() override;
  void exit_process(int code) override;
  void restart_process() override;

 private:
  // Runs `action` with the window on the main thread; nothing when there is no window.
  template <typename Action>
  void with_window(Action action) {
    main_->run_and_wait([this, &action] {
      if (window_ != nullptr) action(window_);
    });
  }

  struct Placement {
    int x, y, width, height;
  };

  std::shared_ptr<MainThread> main_;
  GtkWindow* window_ = nullptr;             // main thread only
  std::function<bool()> tray_shown_;        // main thread only
  std::optional<Placement> before_hiding_;  // main thread only
};

}  // namespace brisvane::shell::desktop
