/*
 * Builds the names under which icons are stored and fetched, and checks that a path lies within
 * the cache. Disk names are reduced to a small set of characters, while addresses encode the
 * original version and key, so the two can differ.
 */
#include "champions/art_paths.hpp"

#include <algorithm>
#include <system_error>

#include "util/paths.hpp"
#include "util/percent_encoding.hpp"

namespace brisvane::champions {

std::string sanitise_file_name(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Dots and slashes are dropped, so a name cannot lead out of its folder: "14.1.1" becomes
    // "1411", and ".." leaves nothing and becomes "champion".
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_') {
      out += c;
    }
  }
  return out.empty() ? "champion" : out;
}

std::string path_text(const std::filesystem::path& path) {
  std::string text = util::path_to_utf8(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::filesystem::path champion_cache_root(const std::filesystem::path& data_dir) {
  return data_dir / "champion-cache";
}

std::filesystem::path champion_cache_folder(const std::filesystem::path& data_dir,
                                            std::string_view version) {
  return champion_cache_root(data_dir) / sanitise_file_name(version);
}

std::filesystem::path icon_file(const std::filesystem::path& folder, std::string_view key) {
  return folder / (sanitise_file_name(key) + ".png");
}

bool is_inside_champion_cache(const std::filesystem::path& data_dir,
                              const std::filesystem::path& path) {
  std::error_code error;
  // weakly_canonical also accepts a path whose last parts do not exist yet. If either path cannot
  // be resolved, the answer is no.
  const auto root = std::filesystem::weakly_canonical(champion_cache_root(data_dir), error);
  if (error) return false;
  const auto target = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  // Component by component, so "/cache-evil" is not inside "/cache"; the root itself is not a
  // file of the cache either.
  auto root_part = root.begin();
  auto target_part = target.begin();
  for (; root_part != root.end(); ++root_part, ++target_part) {
    // The end test comes first, since a target shorter than the root has no part left to compare.
    if (target_part == target.end() || *root_part != *target_part) return false;
  }
  // A trailing slash yields an empty last part, so "champion-cache/" still counts as the root.
  return target_part != target.end() && !target_part->empty();
}

std::string icon_url(std::string_view ddragon_base_url, std::string_view version,
                     std::string_view key) {
  std::string base(ddragon_base_url);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/cdn/" + util::percent_encode_segment(version) + "/img/champion/" +
         util::percent_encode_segment(key) + ".png";
}

}  // namespace brisvane::champions
