#pragma once

// Reading cached champion icons for the page. The path comes from the page, so it is outside
// input: only regular files inside the champion cache folder are read, after every symbolic link,
// "." and ".." has been resolved.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisvane::shell {

struct ArtFile {
  std::string content_type;
  std::string bytes;
};

// The content type a file is served with, from its extension (case-insensitive).
std::string art_content_type(const std::filesystem::path& path);

// The file at the absolute `path_text`, when it is a regular file inside
// <data_dir>/champion-cache; absent for anything else (relative, missing, a folder, outside).
std::optional<ArtFile> read_art_file(const std::filesystem::path& data_dir,
                                     std::string_view path_text);

}  // namespace brisvane::shell
