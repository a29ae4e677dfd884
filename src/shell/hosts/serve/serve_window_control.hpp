#pragma once

// Serve mode has no window: window operations succeed, do nothing and are recorded in order, so
// a test driving the page in a browser can see which ones the page asked for.

#include <mutex>
#include <string>
#include <vector>

#include "shell/bridge/window_control.hpp"

namespace brisvane::shell {

class ServeWindowControl final : public WindowControl {
 public:
  void minimize() override { record("window.minimize"); }
  void maximize() override { record("window.maximize"); }
  void unmaximize() override { record("window.unmaximize"); }
  void toggle_maximize() override { record("window.toggle_maximize"); }
  bool is_maximized() override {
    record("window.is_maximized");
    return false;
  }
  void close() override { record("window.close"); }
  void start_dragging() override { record("window.start_dragging"); }
  WindowResult hide() override {
    record("hide_main_window");
    return Done{};
  }
  void show() override { record("show_main_window"); }
  // The server keeps running: ending it from the page would end the test driving it.
  void exit_process(int) override { record("process.exit"); }
  void restart_process() override { record("process.restart"); }

  // The names of the calls so far, oldest first.
  std::vector<std::string> calls() const;

 private:
  void record(const char* name);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace brisvane::shell
