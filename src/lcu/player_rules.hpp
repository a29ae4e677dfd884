#pragma once

// The rules that turn the League client's answers into the player-data records the page shows.
// Pure functions over JSON, so every rule can be checked without a client.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/json_read.hpp"

namespace brisvane::lcu {

using util::OrderedJson;

inline constexpr const char* kSoloQueueType = "RANKED_SOLO_5x5";
inline constexpr const char* kFlexQueueType = "RANKED_FLEX_SR";

// "{gameName}#{tagLine}", the game name alone, the legacy display name, or "Riot Player".
std::string display_name(const util::Json& summoner);

// The platform code ("na1", "euw1", ...) from a region-locale answer; unknown regions stay as
// written, in lower case; no region gives "".
std::string platform_code(const util::Json& region_locale);

// {tier, division, league_points, wins, losses} for `queue_type` from the ranked stats, or null.
// The solo queue is also found under "RANKED_SOLO_5X5".
OrderedJson rank_record(const util::Json& ranked_stats, const std::string& queue_type);

// Champion id -> name from the champion summary entries.
using ChampionNames = std::map<std::int64_t, std::string>;
ChampionNames champion_names(const std::optional<std::vector<util::Json>>& summary);
// The table's name, or "Champion {id}".
std::string champion_name(const ChampionNames& names, std::int64_t id);

// The player's participant entry in one match-history game; nullptr when the player is not in
// the game or the participant cannot be matched.
const util::Json* player_participant(const util::Json& game, const std::string& puuid);

// The games of a match-history answer (`games`.`games`); empty when there are none.
std::vector<util::Json> history_games(const std::optional<util::Json>& history);

struct RecentGames {
  OrderedJson champions = OrderedJson::array();  // at most five {name, games, wins}
  std::int64_t wins = 0;
  std::int64_t losses = 0;
};
RecentGames recent_games(const std::vector<util::Json>& games, const std::string& puuid,
                         const ChampionNames& names);

// The player's most recent completed game as {game_id, game_creation, queue_id, champion_id,
// champion_name, result}, or null.
OrderedJson latest_game(const std::vector<util::Json>& games, const std::string& puuid,
                        const ChampionNames& names);

// Whether a queue object of the game-queues answer is open.
bool queue_available(const util::Json& queue);

// {solo, flex, checked} from the elements of the game-queues array.
OrderedJson ranked_queue_status(const util::Json& queues);

}  // namespace brisvane::lcu
