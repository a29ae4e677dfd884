#pragma once

// The two ways the program runs once the dispatcher exists.

#include "shell/asset_urls.hpp"
#include "shell/attached_window.hpp"
#include "shell/bridge.hpp"
#include "shell/command_line.hpp"
#include "shell/settings.hpp"

namespace brisvane::shell {

// Each attaches the window and its file-URL rule while it runs and detaches them before it
// returns.

// The window and tray until the window closes; the exit code.
int run_desktop(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
                const Settings& settings);

// Serve mode until SIGINT or SIGTERM; the exit code.
int run_serve(Bridge& bridge, AttachedWindow& window, AssetUrls& asset_urls,
              const Settings& settings, const CommandLine& command_line);

}  // namespace brisvane::shell
