#pragma once

// The shell's own operations (kind "shell"): version, window control, process exit and restart,
// the URL opener, file URLs for the page.

#include "shell/bridge/asset_urls.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/command_table.hpp"

namespace brisvane::shell {

inline constexpr const char* kProgramVersion = "1.0.68";
inline constexpr const char* kMainWindowNotFound = "Main window was not found.";

inline constexpr const char* kNoFileTransport = "No page transport serves local files.";

// `window` and `asset_urls` must outlive the table.
CommandTable shell_operations(const AttachedWindow& window, const AssetUrls& asset_urls);
// Without file URLs: asset.file_url rejects with kNoFileTransport.
CommandTable shell_operations(const AttachedWindow& window);

}  // namespace brisvane::shell
