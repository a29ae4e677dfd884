#pragma once

// WindowControl for the GTK main window. Every call runs on the main thread; calls from other
// threads wait for it there.
//
// Exit and restart end the main loop the way closing the window does, so the page's storage is
// flushed and the program shuts down in order; the shell reads ending() once the loop is over.

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "shell/bridge/window_control.hpp"
#include "shell/hosts/gtk/main_thread.hpp"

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

  struct Ending {
    int code = 0;
    bool restart = false;
  };
  // Main thread: what exit_process or restart_process asked for, once asked.
  std::optional<Ending> ending() const { return ending_; }

  // How long the loop, the window and the storage flush get to end after an exit or restart
  // before the process ends at once.
  static constexpr std::chrono::seconds kEndLimit{10};

 private:
  void end(Ending ending);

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
  std::optional<Ending> ending_;            // main thread only
};

// Replaces this process with a new instance of the program, with the same command line. Returns
// only when that failed (and says so on stderr).
void exec_program_again();

}  // namespace brisvane::shell::desktop
