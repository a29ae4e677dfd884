#pragma once

// File paths to and from UTF-8 text. A path built from a plain std::string is read in the
// system's narrow encoding, which on Windows is not UTF-8 and cannot hold every name; these go
// through the char8_t forms, which are UTF-8 on every system.

#include <filesystem>
#include <string>
#include <string_view>

namespace brisvane::util {

inline std::filesystem::path path_from_utf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace brisvane::util
