#pragma once

// The updater's built-ins (kind "shell"): updater.check answers null when the program is
// current, else the offer {version, body, date}; updater.download_and_install downloads, checks
// and installs the newer package and answers null, after which the page restarts the program.
// Both reject with the updater's text on any failure.

#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/command_table.hpp"
#include "updater/updater.hpp"

namespace brisvane::shell {

// `updater` and `window` must outlive the table. When the installation can only finish once the
// program has exited (Windows), download_and_install ends the program through `window`.
void add_updater_operations(CommandTable& table, updater::Updater& updater,
                            const AttachedWindow& window);

}  // namespace brisvane::shell
