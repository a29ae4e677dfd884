#pragma once

// Starting the program when the user signs in: an XDG autostart entry on Linux, the Run key of
// the current user on Windows. Only the current user's settings are touched.

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "util/result.hpp"

namespace brisvane::platform {

using Done = std::monostate;

// Whether the entry exists and the desktop session would start it (the desktop's own settings
// can turn an entry off without removing it). Every problem reads as false.
bool get_start_on_boot();

// Writes the entry for the running program (enabled) or removes it. Enabling fails with
// "Could not find app executable: ..." or "Could not enable startup: ..." followed by what
// failed; Windows adds "Windows rejected the startup setting." for a refused Run key. Disabling
// never fails.
util::Result<Done, std::string> set_start_on_boot(bool enabled);

// The same for a given program file, so the entry can be checked for any path.
util::Result<Done, std::string> enable_start_on_boot(const std::filesystem::path& program);
void disable_start_on_boot();

// The installed program's file: the running program's path as it was at the first call, which
// the program makes at start-up. Restarts and the autostart entry use it, so after an upgrade
// they start the new program at that path.
util::Result<std::filesystem::path, std::string> current_executable();

// The kernel's link to a running program whose file was replaced or removed reads
// "<path> (deleted)"; the path without that mark.
inline std::filesystem::path strip_deleted_mark(std::string_view link) {
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted)) link.remove_suffix(kDeleted.size());
  return std::filesystem::path(link);
}

// Where the entry lives: $XDG_CONFIG_HOME (when absolute) or ~/.config, then
// autostart/brisvane.desktop.
util::Result<std::filesystem::path, std::string> autostart_entry_path();

// The value of the entry's Exec key that starts exactly `program`: the path as one quoted
// argument, escaped as desktop entries require.
std::string desktop_exec_value(std::string_view program);

// Windows leaves entries of older installations in its list of installed programs; there is no
// such list to clean on Linux, so this answers success.
util::Result<Done, std::string> cleanup_duplicate_uninstall_entries(
    const std::string& current_version);

}  // namespace brisvane::platform
