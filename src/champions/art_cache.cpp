/*
 * Sorts the champions into those with an icon on disk, whose paths are returned at once, and the
 * rest, which go to a background download. The folder is made first, because the download writes
 * into it.
 */
#include "champions/art_cache.hpp"

#include <system_error>

namespace brisvane::champions {

util::Result<util::Json, std::string> prepare_champion_art_cache(
    const std::string& version, const std::vector<ChampionArt>& champions,
    const util::Result<std::filesystem::path, std::string>& data_dir, ArtDownloads& downloads) {
  using Out = util::Result<util::Json, std::string>;
  if (!data_dir) return Out::failure("Could not find app data folder: " + data_dir.error());
  const auto folder = champion_cache_folder(data_dir.value(), version);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // is_directory reports into the same variable, so its own failure reaches the check below, while
  // a plain "no" is turned into an error here.
  if (!error && !std::filesystem::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) return Out::failure("Could not create champion cache folder: " + error.message());

  util::Json cached = util::Json::object();
  std::vector<ChampionArt> missing;
  for (const ChampionArt& champion : champions) {
    const auto file = icon_file(folder, champion.key);
    // One metadata read per champion: a file that exists counts, whatever its size.
    std::error_code status_error;
    // A failed status check also reads as not existing, so that icon joins the downloads.
    if (std::filesystem::exists(file, status_error)) {
      cached[champion.name] = path_text(file);
    } else {
      missing.push_back(champion);
    }
  }
  if (!missing.empty()) downloads.start(version, folder, std::move(missing));
  return cached;
}

}  // namespace brisvane::champions
