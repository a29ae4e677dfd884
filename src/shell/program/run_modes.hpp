#pragma once

// The two ways the program runs once the dispatcher exists.

#include <functional>
#include <string>

#include "shell/bridge/asset_urls.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/bridge.hpp"
#include "shell/program/command_line.hpp"
#include "shell/program/settings.hpp"

namespace brisvane::shell {

// Each attaches the window and its file-URL rule while it runs and detaches them before it
// returns.

// Prepares the process for the window; call before any thread starts (a no-op where the build
// has no window).
void prepare_desktop_process();

// The window and tray until the window closes; the exit code.
int run_desktop(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
                const Settings& settings);

// Serve mode until SIGINT or SIGTERM; the exit code. `on_serving`, when given, runs once the
// page is served, with its address (the token included).
int run_serve(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
              const Settings& settings, const CommandLine& command_line,
              const std::function<void(const std::string&)>& on_serving = {});

}  // namespace brisvane::shell
