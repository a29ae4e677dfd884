#pragma once

// Per-user folders of the operating system.

#include <filesystem>
#include <string>

#include "util/result.hpp"

namespace brisvane::platform {

inline constexpr const char* kApplicationId = "com.brisvane.app";

// The user's home folder: $HOME (when absolute), else the password database's entry.
util::Result<std::filesystem::path, std::string> home_dir();

// The user's configuration folder: $XDG_CONFIG_HOME (when absolute) or ~/.config on Linux.
util::Result<std::filesystem::path, std::string> config_dir();

// The user's local application-data folder: $XDG_DATA_HOME (when absolute) or ~/.local/share on
// Linux, Local AppData on Windows. Fails with the cause when neither can be determined.
util::Result<std::filesystem::path, std::string> local_data_dir();

// local_data_dir() joined with the application identifier: where the program keeps its files.
util::Result<std::filesystem::path, std::string> application_data_dir();

}  // namespace brisvane::platform
