#pragma once

// Where cached champion icons live and where they are fetched from.

#include <filesystem>
#include <string>
#include <string_view>

namespace brisvane::champions {

struct ChampionArt {
  std::string name;  // the display name, the key of the answers
  std::string key;   // the Data Dragon key of the icon
};

// Keeps A-Z, a-z, 0-9, "-" and "_"; "champion" when nothing is left.
std::string sanitise_file_name(std::string_view text);

// A path as the page receives it: backslashes turned into forward slashes.
std::string path_text(const std::filesystem::path& path);

// <data_dir>/champion-cache, the folder of one version below it, and one icon file in it.
std::filesystem::path champion_cache_root(const std::filesystem::path& data_dir);
std::filesystem::path champion_cache_folder(const std::filesystem::path& data_dir,
                                            std::string_view version);
std::filesystem::path icon_file(const std::filesystem::path& folder, std::string_view key);

// Whether `path` names something inside <data_dir>/champion-cache once both are resolved
// (symbolic links, "..", "."), so a file route can serve cached icons and nothing else.
bool is_inside_champion_cache(const std::filesystem::path& data_dir,
                              const std::filesystem::path& path);

// The address of one icon. Version and key are each encoded as one path segment, so no value
// can change which resource is fetched.
std::string icon_url(std::string_view ddragon_base_url, std::string_view version,
                     std::string_view key);

}  // namespace brisvane::champions
