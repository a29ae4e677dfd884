#pragma once

// The local cache of Data Dragon's square champion icons, one folder per game version.

#include <filesystem>
#include <string>
#include <vector>

#include "champions/art_download.hpp"
#include "champions/art_paths.hpp"
#include "util/json_read.hpp"
#include "util/result.hpp"

namespace brisvane::champions {

// Name -> path text of every champion whose icon file exists for `version`, answered from the
// file system alone; the others are handed to `downloads`, without waiting. `data_dir` is the
// program's data folder, or why it could not be found. Fails with
// "Could not find app data folder: ..." or "Could not create champion cache folder: ...".
util::Result<util::Json, std::string> prepare_champion_art_cache(
    const std::string& version, const std::vector<ChampionArt>& champions,
    const util::Result<std::filesystem::path, std::string>& data_dir, ArtDownloads& downloads);

}  // namespace brisvane::champions
