#pragma once

// The two ways the program runs once the dispatcher exists.

#include "shell/attached_window.hpp"
#include "shell/bridge.hpp"
#include "shell/command_line.hpp"
#include "shell/settings.hpp"

namespace brisvane::shell {

// The window and tray until the window closes; the exit code.
int run_desktop(Bridge& bridge, AttachedWindow& window, const Settings& settings);

// Serve mode until SIGINT or SIGTERM; the exit code.
int run_serve(Bridge& bridge, AttachedWindow& window, const Settings& settings,
              const CommandLine& command_line);

}  // namespace brisvane::shell
