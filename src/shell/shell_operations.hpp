#pragma once

// The shell's own operations (kind "shell"): version, window control, process exit and restart,
// the URL opener.

#include <string>

#include "shell/attached_window.hpp"
#include "shell/command_table.hpp"

namespace brisvane::shell {

inline constexpr const char* kProgramVersion = "1.0.68";
inline constexpr const char* kMainWindowNotFound = "Main window was not found.";

// `window` must outlive the table. `opener` is the program that opens URLs.
CommandTable shell_operations(const AttachedWindow& window, std::string opener = "xdg-open");

}  // namespace brisvane::shell
