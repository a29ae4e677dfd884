/*
 * Looks up the player and their friends one after another and returns them as a board sorted by
 * rank. For each player the account request comes first, because its puuid is needed by the
 * summoner and ranked requests that fill in the same entry. Problems with a single player are kept
 * in that entry's error and don't stop the others; only a missing API key fails the whole command.
 * Scores are computed after all lookups, when the entries are sorted.
 */
#include "riot/leaderboard.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <thread>

#include "account/user_record.hpp"
#include "riot/riot_key.hpp"
#include "util/text.hpp"

namespace brisvane::riot {
namespace {

using namespace std::chrono_literals;
// Follows each player, not each request; one player can take three requests in a row without a
// pause between them.
constexpr auto kPauseAfterPlayer = 100ms;

// The order carries meaning: a tier's index is its value in the score, so entries must stay sorted
// from lowest to highest.
constexpr std::array<std::string_view, 10> kTiers = {
    "IRON",    "BRONZE",  "SILVER", "GOLD",        "PLATINUM",
    "EMERALD", "DIAMOND", "MASTER", "GRANDMASTER", "CHALLENGER"};

// Ignores case. Text outside the table, such as "UNRANKED", gives -1 and so scores below IRON,
// which is 0.
int tier_value(std::string_view tier) {
  const std::string upper = util::ascii_upper(tier);
  for (std::size_t i = 0; i < kTiers.size(); ++i) {
    if (upper == kTiers[i]) return static_cast<int>(i);
  }
  return -1;
}

int division_value(std::string_view rank) {
  if (rank == "I") return 4;
  if (rank == "II") return 3;
  if (rank == "III") return 2;
  if (rank == "IV") return 1;
  return 0;
}

// Riot's counters fit 32 bits; anything else reads as 0 rather than wrapping.
std::int32_t int32_field(const util::Json& value, std::string_view key) {
  auto number = util::int_field(value, key);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(*number);
}

// Level and icon are extras: a failed request or unreadable body leaves the entry's values as they
// were and reports no error.
void read_summoner(RiotSession& session, const RiotConfig& config, const std::string& key,
                   const std::string& platform, const std::string& puuid, LeaderboardEntry& entry) {
  auto outcome = session.get(summoner_url(config.url_template, platform, puuid), key);
  if (!outcome || !is_2xx(outcome.value().status)) return;
  auto body = util::parse_json(outcome.value().body);
  if (!body) return;
  entry.level = util::int_field(*body, "summonerLevel").value_or(0);
  entry.profile_icon_id = util::int_field(*body, "profileIconId").value_or(29);
}

// Only a failed request or status sets an error. A body that isn't an array, or one without a solo
// queue entry, leaves the ranked values untouched, and the first solo queue entry found ends the
// search.
void read_ranked(RiotSession& session, const RiotConfig& config, const std::string& key,
                 const std::string& platform, const std::string& puuid, LeaderboardEntry& entry) {
  auto outcome = session.get(league_entries_url(config.url_template, platform, puuid), key);
  if (!outcome || !is_2xx(outcome.value().status)) {
    entry.error = "Failed to fetch ranked data";
    return;
  }
  auto body = util::parse_json(outcome.value().body);
  if (!body || !body->is_array()) return;
  for (const auto& league : *body) {
    if (util::text_field(league, "queueType") != "RANKED_SOLO_5x5") continue;
    entry.tier = util::text_field(league, "tier").value_or("UNRANKED");
    entry.rank = util::text_field(league, "rank").value_or("");
    entry.lp = int32_field(league, "leaguePoints");
    entry.wins = int32_field(league, "wins");
    entry.losses = int32_field(league, "losses");
    // Added as doubles because the sum of two 32-bit counters could overflow an int. The zero
    // check avoids dividing by 0 for a player without games.
    const double games = static_cast<double>(entry.wins) + entry.losses;
    entry.win_rate = games == 0 ? 0.0f : static_cast<float>(entry.wins / games);
    return;
  }
}

LeaderboardEntry look_up(RiotSession& session, const RiotConfig& config, const std::string& key,
                         LeaderboardEntry entry) {
  // The account request goes by the regional route, while the summoner and ranked requests use the
  // entry's own region in lower case.
  const std::string route = regional_route(entry.region);
  const std::string platform = util::to_lower(entry.region);
  auto account = judge_account_answer(
      session.get(account_url(config.url_template, route, entry.name, entry.tag), key),
      Wording::leaderboard, entry.name, entry.tag, config.developer_portal_url);
  if (!account.puuid) {
    entry.error = std::move(account.error);
    return entry;
  }
  read_summoner(session, config, key, platform, *account.puuid, entry);
  // Runs even when the summoner request failed, since it needs nothing but the puuid.
  read_ranked(session, config, key, platform, *account.puuid, entry);
  return entry;
}

}  // namespace

// GOLD II with 45 points scores 3 * 100 + 3 * 10 + 45 / 10 = 334. The integer division drops the
// last digit, so 40 and 49 points in the same division tie. An unknown tier with no rank and no
// points scores -100.
int leaderboard_score(const LeaderboardEntry& entry) {
  return tier_value(entry.tier) * 100 + division_value(entry.rank) * 10 + entry.lp / 10;
}

// The error key is present in every entry, as null when there is none.
util::OrderedJson entry_json(const LeaderboardEntry& entry) {
  return {{"name", entry.name},
          {"tag", entry.tag},
          {"region", entry.region},
          {"tier", entry.tier},
          {"rank", entry.rank},
          {"lp", entry.lp},
          {"wins", entry.wins},
          {"losses", entry.losses},
          {"win_rate", json_float(entry.win_rate)},
          {"level", entry.level},
          {"profile_icon_id", entry.profile_icon_id},
          {"is_self", entry.is_self},
          {"error", entry.error ? util::OrderedJson(*entry.error) : util::OrderedJson(nullptr)}};
}

util::OrderedJson fetch_leaderboard(const RiotConfig& config, const std::string& uid,
                                    const std::string& id_token, const SelfPlayer& self) {
  auto key = load_riot_key(config.docstore, id_token);
  if (!key) {
    auto result = account::command_result(
        false, "No Riot API key. Admin must set one in Admin Panel → 🔑 Riot.");
    result["entries"] = util::OrderedJson::array();
    return result;
  }
  std::vector<LeaderboardEntry> players;
  // The player's own entry needs both name and tag; without them the board holds friends only.
  if (!self.name.empty() && !self.tag.empty()) {
    LeaderboardEntry own;
    own.name = self.name;
    own.tag = self.tag;
    own.region = self.region;
    own.is_self = true;
    players.push_back(std::move(own));
  }
  // The ok flag isn't looked at: if the friends can't be loaded the list is empty and the board
  // still shows the player.
  for (auto& f : load_friends(config.docstore, uid, id_token).friends) {
    LeaderboardEntry entry;
    entry.name = std::move(f.name);
    entry.tag = std::move(f.tag);
    entry.region = std::move(f.region);
    players.push_back(std::move(entry));
  }

  auto session = RiotSession::open();
  std::vector<LeaderboardEntry> entries;
  for (auto& player : players) {
    // Without a client every player is still listed, each with the same error, and the command
    // itself succeeds.
    if (session) {
      entries.push_back(look_up(*session, config, *key, std::move(player)));
    } else {
      player.error = "Network: could not create an HTTP client";
      entries.push_back(std::move(player));
    }
    std::this_thread::sleep_for(kPauseAfterPlayer);
  }
  // Stable, so equal scores keep the order of the lookups: the player before friends, and friends
  // as stored.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
                     return leaderboard_score(a) > leaderboard_score(b);
                   });

  // Counts every entry, those with an error included.
  auto result =
      account::command_result(true, "Loaded " + std::to_string(entries.size()) + " players.");
  util::OrderedJson list = util::OrderedJson::array();
  for (const auto& entry : entries) list.push_back(entry_json(entry));
  result["entries"] = std::move(list);
  return result;
}

}  // namespace brisvane::riot
