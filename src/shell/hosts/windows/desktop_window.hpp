#pragma once

// The desktop window on Windows: the page in the system's web view, served from the program's
// own loopback origin as serve mode serves it, and the tray icon.

#include <filesystem>
#include <string>

#include "shell/bridge/asset_urls.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/bridge.hpp"
#include "util/result.hpp"

namespace brisvane::shell {

struct DesktopWindowOptions {
  // Script text run before the page's own scripts.
  std::string page_config_script;
  // The icons served to the page are those of data_dir / "champion-cache".
  std::filesystem::path data_dir;
};

// Shows the window until it closes, with the window and its file-URL rule attached meanwhile;
// the exit code. Fails, having shown nothing, with why there is no web view on this computer
// (the webview library or the WebView2 runtime missing).
util::Result<int, std::string> run_desktop_window(Bridge& bridge, AttachedWindow& window,
                                                  AssetUrls& asset_urls,
                                                  const DesktopWindowOptions& options);

}  // namespace brisvane::shell
