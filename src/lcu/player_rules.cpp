/*
 * Pure rules that turn the client's JSON into the records for the page; no request is made here.
 * Match data flows from history_games through player_participant, which finds the player's entry
 * in a game, into recent_games or latest_game, with champion_names supplying the names. Input may
 * be incomplete: a missing field either gets a default or drops the entry it belongs to, and a
 * record that cannot be built becomes null.
 */
#include "lcu/player_rules.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "util/text.hpp"

namespace brisvane::lcu {

using util::field;
using util::int_field;
using util::Json;
using util::text_field;

namespace {

struct RegionCode {
  std::string_view region;
  std::string_view code;
};

// Keys must be upper case, since platform_code compares them with an upper-cased region. Most
// regions appear under both their short and their numbered name. The array size has to grow with
// every added row, or the build fails.
constexpr std::array<RegionCode, 30> kRegionCodes{{
    {"NA", "na1"},    {"NA1", "na1"}, {"EUW", "euw1"}, {"EUW1", "euw1"}, {"EUNE", "eun1"},
    {"EUN1", "eun1"}, {"KR", "kr"},   {"JP", "jp1"},   {"JP1", "jp1"},   {"BR", "br1"},
    {"BR1", "br1"},   {"LAN", "la1"}, {"LA1", "la1"},  {"LAS", "la2"},   {"LA2", "la2"},
    {"OCE", "oc1"},   {"OC1", "oc1"}, {"TR", "tr1"},   {"TR1", "tr1"},   {"RU", "ru"},
    {"PH", "ph2"},    {"PH2", "ph2"}, {"SG", "sg2"},   {"SG2", "sg2"},   {"TH", "th2"},
    {"TH2", "th2"},   {"TW", "tw2"},  {"TW2", "tw2"},  {"VN", "vn2"},    {"VN2", "vn2"},
}};

// Absent and empty text are treated alike.
bool non_empty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

// "Ann" with tag "EUW" gives "Ann#EUW", and without a tag just "Ann". A tag without a game name is
// ignored, and displayName is used instead.
std::string display_name(const Json& summoner) {
  const auto game_name = text_field(summoner, "gameName");
  const auto tag_line = text_field(summoner, "tagLine");
  if (non_empty(game_name)) {
    return non_empty(tag_line) ? *game_name + "#" + *tag_line : *game_name;
  }
  return text_field(summoner, "displayName").value_or("Riot Player");
}

// "euw" is upper-cased, found in the table and answered as "euw1". A region the table lacks comes
// back in lower case, so "PBE" gives "pbe", and no region at all gives an empty string.
std::string platform_code(const Json& region_locale) {
  std::string region;
  if (auto text = text_field(region_locale, "region")) {
    // webRegion is consulted when region is absent, not when it is present but empty.
    region = std::move(*text);
  } else if (auto web = text_field(region_locale, "webRegion")) {
    region = std::move(*web);
  }
  const std::string upper = util::ascii_upper(region);
  for (const auto& entry : kRegionCodes) {
    if (entry.region == upper) return std::string(entry.code);
  }
  return util::to_lower(region);
}

OrderedJson rank_record(const Json& ranked_stats, const std::string& queue_type) {
  const Json* queues = field(ranked_stats, "queues");
  if (queues == nullptr || !queues->is_array()) return nullptr;
  const bool solo = queue_type == kSoloQueueType;
  for (const Json& entry : *queues) {
    const auto type = text_field(entry, "queueType");
    // The solo queue is accepted under a second spelling; any other type must match exactly,
    // including case.
    if (!type || (*type != queue_type && !(solo && *type == "RANKED_SOLO_5X5"))) continue;
    const std::string tier = util::trim(text_field(entry, "tier").value_or(""));
    // The first matching entry decides. A blank tier means unranked and ends the search with null
    // instead of trying later entries.
    if (tier.empty()) return nullptr;
    // "rank" stands in when "division" is missing altogether; an empty division is kept.
    std::string division =
        text_field(entry, "division").value_or(text_field(entry, "rank").value_or(""));
    // Apex tiers and unranked entries carry the division "NA", which is no division at all.
    if (division == "NA") division.clear();
    OrderedJson record;
    record["tier"] = tier;
    record["division"] = division;
    record["league_points"] = int_field(entry, "leaguePoints").value_or(0);
    record["wins"] = int_field(entry, "wins").value_or(0);
    record["losses"] = int_field(entry, "losses").value_or(0);
    return record;
  }
  return nullptr;
}

// Without a summary the map is empty and champion_name falls back to numbered names, so a failed
// read costs the names but not the records.
ChampionNames champion_names(const std::optional<std::vector<Json>>& summary) {
  ChampionNames names;
  if (!summary) return names;
  for (const Json& entry : *summary) {
    const auto id = int_field(entry, "id");
    auto name = text_field(entry, "name");
    if (id && name) names.emplace(*id, std::move(*name));
  }
  return names;
}

// An unknown id 103 gives "Champion 103".
std::string champion_name(const ChampionNames& names, std::int64_t id) {
  const auto found = names.find(id);
  return found != names.end() ? found->second : "Champion " + std::to_string(id);
}

// A game links a player to the statistics in two steps: the puuid selects an identity, whose
// participantId then selects the participant. If the identity holds 7, the participant numbered 7
// is returned. The pointer leads into `game` and is valid only while that document lives
// unchanged.
const Json* player_participant(const Json& game, const std::string& puuid) {
  const Json* identities = field(game, "participantIdentities");
  if (identities == nullptr || !identities->is_array()) return nullptr;
  const Json* identity = nullptr;
  for (const Json& entry : *identities) {
    if (util::read_text(field(field(entry, "player"), "puuid")) == puuid) {
      identity = &entry;
      break;
    }
  }
  if (identity == nullptr) return nullptr;
  const auto participant_id = int_field(*identity, "participantId");
  // The presence check matters for the loop below, which compares optionals: two absent ids would
  // be equal and select an unrelated participant.
  if (!participant_id || *participant_id < 0) return nullptr;
  const Json* participants = field(game, "participants");
  if (participants == nullptr || !participants->is_array()) return nullptr;
  for (const Json& entry : *participants) {
    if (int_field(entry, "participantId") == participant_id) return &entry;
  }
  return nullptr;
}

std::vector<Json> history_games(const std::optional<Json>& history) {
  if (!history) return {};
  // The list sits two levels deep, as {"games": {"games": [...]}}.
  const Json* games = field(field(*history, "games"), "games");
  if (games == nullptr || !games->is_array()) return {};
  // Copies the games, so the result may outlive the history document.
  return games->get<std::vector<Json>>();
}

RecentGames recent_games(const std::vector<Json>& games, const std::string& puuid,
                         const ChampionNames& names) {
  struct Tally {
    std::int64_t champion_id;
    std::int64_t games;
    std::int64_t wins;
  };
  // In order of first appearance, so that ties keep a stable order from call to call.
  std::vector<Tally> tallies;
  RecentGames recent;
  for (const Json& game : games) {
    const Json* participant = player_participant(game, puuid);
    // A game that does not lead to the player, or has no valid champion below, is left out of the
    // win and loss totals as well as the tallies.
    if (participant == nullptr) continue;
    const auto champion_id = int_field(*participant, "championId");
    if (!champion_id || *champion_id < 1) continue;
    auto tally = std::find_if(tallies.begin(), tallies.end(),
                              [&](const Tally& t) { return t.champion_id == *champion_id; });
    // insert returns the position of the new element; the old iterator could dangle once the
    // vector grows.
    if (tally == tallies.end()) tally = tallies.insert(tallies.end(), Tally{*champion_id, 0, 0});
    ++tally->games;
    // Anything but a true "win" counts as a loss, including a missing one.
    if (util::read_true(field(field(*participant, "stats"), "win"))) {
      ++tally->wins;
      ++recent.wins;
    } else {
      ++recent.losses;
    }
  }
  // More games first, then more wins: tallies of 3 games with 1 win, 5 with 0 and 3 with 2 end up
  // as 5/0, 3/2, 3/1. The stable sort preserves first appearance for full ties.
  std::stable_sort(tallies.begin(), tallies.end(), [](const Tally& a, const Tally& b) {
    return a.games != b.games ? a.games > b.games : a.wins > b.wins;
  });
  // The cut applies to the champion list alone; recent.wins and recent.losses still cover every
  // counted game, so they can exceed the sums of the five records.
  constexpr std::size_t kShown = 5;
  for (std::size_t i = 0; i < tallies.size() && i < kShown; ++i) {
    OrderedJson record;
    record["name"] = champion_name(names, tallies[i].champion_id);
    record["games"] = tallies[i].games;
    record["wins"] = tallies[i].wins;
    recent.champions.push_back(std::move(record));
  }
  return recent;
}

OrderedJson latest_game(const std::vector<Json>& games, const std::string& puuid,
                        const ChampionNames& names) {
  // These point into `games`, which stays untouched until the result is built.
  const Json* best_game = nullptr;
  const Json* best_participant = nullptr;
  std::int64_t best_creation = 0;
  for (const Json& game : games) {
    const Json* participant = player_participant(game, puuid);
    if (participant == nullptr) continue;
    const auto game_id = int_field(game, "gameId").value_or(0);
    const auto creation = int_field(game, "gameCreation").value_or(0);
    const auto champion_id = int_field(*participant, "championId").value_or(0);
    // Games without a positive id, creation time and champion are passed over, even when they
    // would be the newest.
    if (game_id < 1 || creation < 1 || champion_id < 1) continue;
    // Strictly greater: the first game seen wins a tie.
    if (best_game == nullptr || creation > best_creation) {
      best_game = &game;
      best_participant = participant;
      best_creation = creation;
    }
  }
  if (best_game == nullptr) return nullptr;
  // The loop has already checked the champion and game ids, so their defaults cannot take effect
  // here; a missing queueId does become 0.
  const auto champion_id = int_field(*best_participant, "championId").value_or(0);
  OrderedJson result;
  result["game_id"] = int_field(*best_game, "gameId").value_or(0);
  result["game_creation"] = best_creation;
  result["queue_id"] = int_field(*best_game, "queueId").value_or(0);
  result["champion_id"] = champion_id;
  result["champion_name"] = champion_name(names, champion_id);
  result["result"] =
      util::read_true(field(field(*best_participant, "stats"), "win")) ? "win" : "loss";
  return result;
}

bool queue_available(const Json& queue) {
  // A boolean flag settles the matter at once, even when it is false and a state text says
  // otherwise.
  if (const auto flag = util::read_bool(field(queue, "isAvailable"))) return *flag;
  if (const auto flag = util::read_bool(field(queue, "available"))) return *flag;
  // The client of today reports availability in queueAvailability ("Available",
  // "PlatformDisabled"); the older fields are read first where a client still sends them.
  std::string state;
  // The first key that holds text wins, even if that text is empty; later keys are then not read.
  for (const char* key : {"queueState", "availability", "queueAvailability"}) {
    if (auto text = text_field(queue, key)) {
      state = std::move(*text);
      break;
    }
  }
  // Lower-casing lets "Available" match, while "PlatformDisabled" becomes "platformdisabled" and
  // counts as closed.
  state = util::to_lower(state);
  // No state at all counts as available, so a queue is closed only when the client says something
  // else about it.
  return state.empty() || state == "normal" || state == "enabled" || state == "available";
}

// Each queue has three outcomes: open, closed, or null when it is not listed. A list with just an
// available 420 gives solo true, flex null and checked true.
OrderedJson ranked_queue_status(const Json& queues) {
  std::optional<bool> solo;
  std::optional<bool> flex;
  for (const Json& queue : queues) {
    auto id = int_field(queue, "id");
    if (!id) id = int_field(queue, "queueId");
    if (!id) continue;
    // If an id occurs twice, the later entry replaces the earlier one.
    if (*id == 420) solo = queue_available(queue);
    if (*id == 440) flex = queue_available(queue);
  }
  OrderedJson status;
  status["solo"] = solo ? OrderedJson(*solo) : OrderedJson(nullptr);
  status["flex"] = flex ? OrderedJson(*flex) : OrderedJson(nullptr);
  // False tells the page that neither queue was found, which differs from both being closed.
  status["checked"] = solo.has_value() || flex.has_value();
  return status;
}

}  // namespace brisvane::lcu
