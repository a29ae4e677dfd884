#pragma once

// What the bridge may ask of the main window and the process. The desktop shell implements it on
// the GTK main thread; serve mode implements it by recording the calls. Every method may be called
// from any thread and returns only when the work is done (the exit and restart: once begun).

#include <string>

#include "util/result.hpp"

namespace brisvane::shell {

struct Done {};
using WindowResult = util::Result<Done, std::string>;

class WindowControl {
 public:
  virtual ~WindowControl() = default;

  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() = 0;
  virtual void close() = 0;
  virtual void start_dragging() = 0;
  // Fails with "Main window was not found.", when no tray icon could bring the window back, or
  // with the window system's text.
  virtual WindowResult hide() = 0;
  // Shows, un-minimises and focuses the window, at its previous size and position.
  virtual void show() = 0;
  // Ends the program: exit with `code`, or start a new instance in its place. The desktop shell
  // closes the window as closing it does, so what the page stored is kept, and returns once that
  // is under way.
  virtual void exit_process(int code) = 0;
  virtual void restart_process() = 0;
};

}  // namespace brisvane::shell
