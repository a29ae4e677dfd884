#pragma once

// Files the page saves (the Debug Log's export): the page makes them as blob: addresses of its
// own origin and clicks a download link, which the window turns into a file in the user's
// download folder. Nothing from elsewhere is saved this way.

#include <filesystem>
#include <string_view>

namespace brisvane::shell::desktop {

// A blob: address made by the page itself, the only kind of download the window accepts.
bool is_page_blob(std::string_view uri);

// Where a download named `suggested` lands in `folder`: only the name's last segment is kept,
// with path separators and control characters replaced, so the page cannot aim outside the
// folder; a file already there is never overwritten ("log.txt" then "log (1).txt", ...).
std::filesystem::path download_destination(const std::filesystem::path& folder,
                                           std::string_view suggested);

// The user's download folder (XDG), or ~/Downloads where none is configured.
std::filesystem::path user_download_folder();

}  // namespace brisvane::shell::desktop
