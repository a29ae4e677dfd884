#pragma once

// The desktop window: one frameless GTK window showing the embedded page in a WebKit web view,
// plus the tray icon. Everything here runs on the GTK main thread except the WindowControl
// methods, which marshal themselves onto it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/bridge.hpp"
#include "shell/bridge/window_control.hpp"
#include "ui_assets/ui_assets.hpp"
#include "util/result.hpp"

namespace brisvane::shell::desktop {

struct DesktopOptions {
  // The web view keeps its storage (localStorage, caches) under data_dir / "webview"; the
  // brisvane-art scheme serves the icons of data_dir / "champion-cache".
  std::filesystem::path data_dir;
  // Script text run at document start, before the page's own scripts.
  std::string page_config_script;
  // Serves brisvane://app/<path>; empty means ui_assets::find.
  std::function<std::optional<ui_assets::Asset>(std::string_view path)> assets;
  // Told about every top-level navigation or new window the window refused; empty means a line
  // on stderr.
  std::function<void(std::string_view uri)> navigation_refused;
  // Where files the page saves go; empty means the user's download folder.
  std::filesystem::path downloads_dir;
};

// Sets what WebKit's helper processes read from this process's environment when they start.
// Call first thing in main, before any thread starts: changing the environment is not safe while
// other threads may read it.
void prepare_process_for_web_views();

class DesktopShell {
 public:
  // Initialises GTK and builds the window (not yet shown) and the tray icon. Fails when there is
  // no display or the tray cannot be built.
  static util::Result<std::unique_ptr<DesktopShell>, std::string> create(DesktopOptions options);

  virtual ~DesktopShell() = default;

  // Valid for the life of the shell; callable from any thread.
  virtual WindowControl& window_control() = 0;

  // Has the page and its web process let go of all they can spare, as the window does by itself
  // when the system warns that memory is low: the page drops what it keeps only for speed, then
  // WebKit collects and returns what was freed. Callable from any thread; done, if given, runs on
  // the main thread once the web process has answered, with whether WebKit's own release ran.
  virtual void relieve_memory_pressure(std::function<void(bool released)> done) = 0;

  // Wires the bridge to the page, shows the window, loads brisvane://app/index.html and runs the
  // GTK main loop. Returns the exit code once the window has been closed: 0, or the code given to
  // exit_process; after restart_process the process is replaced instead, once the page's storage
  // is flushed. Reloads the page when its web process dies. Call once, on the thread that called
  // create.
  virtual int run(Bridge& bridge) = 0;

 protected:
  DesktopShell() = default;
};

}  // namespace brisvane::shell::desktop
