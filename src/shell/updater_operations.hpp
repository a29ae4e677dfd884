#pragma once

// The updater's built-ins (kind "shell"): updater.check answers null when the program is
// current, else the offer {version, body, date}; updater.download_and_install downloads, checks
// and installs the newer package and answers null, after which the page restarts the program.
// Both reject with the updater's text on any failure.

#include "shell/command_table.hpp"
#include "updater/updater.hpp"

namespace brisvane::shell {

// `updater` must outlive the table.
void add_updater_operations(CommandTable& table, updater::Updater& updater);

}  // namespace brisvane::shell
