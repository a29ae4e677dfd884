/*
 * Makes up a stable list of past games for one player and cuts pages out of such a list. One
 * random generator, seeded from the puuid, feeds the choice of champions and then each game from
 * newest to oldest, while the helpers turn the rolls into JSON. The order of the draws is
 * therefore part of the result: adding, removing or moving one changes what follows it for every
 * player. Paging uses no randomness and works on a copy of the finished document.
 */
#include "match_history.hpp"

#include <algorithm>
#include <array>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace brisvane::lcusim {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t kHour = 3'600'000;

// A champion the history may feature, with the lane the player takes it to.
struct Pick {
  std::int64_t champion;
  const char* lane;
  const char* role;
};

// The order matters: a player gets eight neighbouring entries, wrapping past the end, and earlier
// ones in that run are played more.
constexpr std::array<Pick, 12> kPool = {{
    {103, "MIDDLE", "SOLO"},     // Ahri
    {222, "BOTTOM", "CARRY"},    // Jinx
    {64, "JUNGLE", "NONE"},      // Lee Sin
    {412, "BOTTOM", "SUPPORT"},  // Thresh
    {157, "MIDDLE", "SOLO"},     // Yasuo
    {99, "MIDDLE", "SOLO"},      // Lux
    {81, "BOTTOM", "CARRY"},     // Ezreal
    {86, "TOP", "SOLO"},         // Garen
    {266, "TOP", "SOLO"},        // Aatrox
    {117, "BOTTOM", "SUPPORT"},  // Lulu
    {121, "JUNGLE", "NONE"},     // Kha'Zix
    {875, "TOP", "SOLO"},        // Sett
}};

// Games per champion, most played first: 20 games on 8 champions.
constexpr std::array<int, 8> kGamesPerChampion = {5, 4, 3, 2, 2, 2, 1, 1};

// Mixes in each byte by XOR and a multiplication that wraps at 64 bits. Unlike std::hash, whose
// values are left to the library, it gives the same seed for the same text in every build. The
// unsigned char keeps bytes above 127 from being sign-extended.
std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// Formats UTC with three digits of milliseconds. Adding 1000 and cutting the first digit keeps
// leading zeros: 1700000000045 leaves 45, then 1045, then 045, giving 2023-11-14T22:13:20.045Z.
// Expects a time from 1970 on.
std::string iso_date(std::int64_t epoch_ms) {
  const std::time_t seconds = static_cast<std::time_t>(epoch_ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return std::string(text) + "." + std::to_string(1000 + epoch_ms % 1000).substr(1) + "Z";
}

std::int64_t queue_for(std::uint64_t roll) {
  // Mostly solo queue, as a ranked player's list is.
  constexpr std::array<std::int64_t, 10> kQueues = {420, 420, 420, 420, 420,
                                                    440, 440, 400, 450, 490};
  // The repeats are the weights: half the rolls give 420 and a fifth give 440. Roll 27 picks index
  // 7, which is 400.
  return kQueues[roll % kQueues.size()];
}

// The defaults are Json values, so a field keeps whatever type the summoner has for it and a
// missing one gets the default. The summoner must be a JSON object, or value() throws.
Json identity(const Json& summoner, int participant_id) {
  const Json player = {
      {"accountId", summoner.value("accountId", Json(0))},
      {"currentAccountId", summoner.value("accountId", Json(0))},
      {"currentPlatformId", "EUW1"},
      {"gameName", summoner.value("gameName", Json(""))},
      {"matchHistoryUri", ""},
      {"platformId", "EUW1"},
      {"profileIcon", summoner.value("profileIconId", Json(29))},
      {"puuid", summoner.value("puuid", Json(""))},
      {"summonerId", summoner.value("summonerId", Json(0))},
      {"summonerName", ""},
      {"tagLine", summoner.value("tagLine", Json(""))},
  };
  return Json{{"participantId", participant_id}, {"player", player}};
}

Json participant(int participant_id, const Pick& pick, bool win, std::mt19937_64& rng) {
  // Both ends are included, so roll(0, 4) == 0 is true one time in five.
  auto roll = [&](int low, int high) {
    return low + static_cast<int>(rng() % static_cast<std::uint64_t>(high - low + 1));
  };
  // Drawn ahead of the list because the multikill fields derive from it: 12 kills give two double
  // kills and a largest multikill of 2, while 4 kills give none and 1.
  const int kills = roll(0, 14);
  // Braced lists are evaluated left to right, so the rolls follow the written order and moving an
  // entry changes the numbers.
  Json stats = {{"assists", roll(0, 20)},
                {"champLevel", roll(11, 18)},
                {"deaths", roll(0, 11)},
                {"doubleKills", kills / 5},
                {"firstBloodKill", roll(0, 9) == 0},
                {"gameEndedInEarlySurrender", false},
                {"gameEndedInSurrender", roll(0, 4) == 0},
                {"goldEarned", roll(7000, 16000)},
                {"item0", 3157},
                {"item1", 3020},
                {"item2", 4645},
                {"item3", 0},
                {"item4", 0},
                {"item5", 0},
                {"item6", 3340},
                {"kills", kills},
                {"largestMultiKill", kills > 4 ? 2 : 1},
                {"neutralMinionsKilled", roll(0, 30)},
                {"participantId", participant_id},
                {"pentaKills", 0},
                {"perk0", 8112},
                {"perkPrimaryStyle", 8100},
                {"perkSubStyle", 8300},
                {"quadraKills", 0},
                {"totalDamageDealtToChampions", roll(8000, 42000)},
                {"totalMinionsKilled", roll(20, 260)},
                {"tripleKills", 0},
                {"visionScore", roll(8, 60)},
                {"win", win}};
  // Ids 1 to 5 are team 100 and the rest team 200. The generator's blue flag uses the same split,
  // and the two must agree for the result to match the player's team.
  return Json{
      {"championId", pick.champion},
      {"highestAchievedSeasonTier", "GOLD"},
      {"participantId", participant_id},
      {"spell1Id", 4},
      {"spell2Id", 14},
      {"stats", stats},
      {"teamId", participant_id <= 5 ? 100 : 200},
      {"timeline", {{"lane", pick.lane}, {"participantId", participant_id}, {"role", pick.role}}}};
}

Json team(int team_id, bool win) {
  return Json{{"bans", Json::array()},      {"baronKills", win ? 1 : 0},
              {"dragonKills", win ? 3 : 1}, {"firstBlood", win},
              {"teamId", team_id},          {"towerKills", win ? 8 : 3},
              {"win", win ? "Win" : "Fail"}};
}

}  // namespace

nlohmann::json generate_match_history(const nlohmann::json& summoner, std::int64_t now_epoch_ms) {
  // The seed is the JSON text of the puuid, quotes included. Summoners without a puuid all share
  // one history.
  const std::string puuid = summoner.value("puuid", Json("")).dump();
  std::mt19937_64 rng(fnv1a(puuid));

  // Eight champions of the pool, which ones depending on the player.
  const std::size_t first = rng() % kPool.size();
  // With first at 9 the run is entries 9, 10, 11, 0 to 4: five games on Lulu, four on Kha'Zix,
  // three on Sett and so on. The pointers stay valid because kPool is static.
  std::vector<const Pick*> games;
  for (std::size_t c = 0; c < kGamesPerChampion.size(); ++c) {
    for (int n = 0; n < kGamesPerChampion[c]; ++n)
      games.push_back(&kPool[(first + c) % kPool.size()]);
  }
  // The standard doesn't fix how shuffle uses the generator, so another standard library may order
  // the same games differently.
  std::shuffle(games.begin(), games.end(), rng);

  Json list = Json::array();
  std::int64_t created = now_epoch_ms - kHour;
  std::int64_t game_id = 7'000'000'000LL + static_cast<std::int64_t>(rng() % 900'000'000ULL);
  for (const Pick* pick : games) {
    const std::int64_t queue = queue_for(rng());
    const bool win = rng() % 100 < 53;
    const int participant_id = 1 + static_cast<int>(rng() % 10);
    const int duration = 900 + static_cast<int>(rng() % 1500);
    const bool aram = queue == 450;
    // Team 100 won exactly when win equals blue: participant 7 winning gives false for team 100
    // and true for team 200.
    const bool blue = participant_id <= 5;
    list.push_back(Json{
        {"gameCreation", created},
        {"gameCreationDate", iso_date(created)},
        {"gameDuration", duration},
        {"gameId", game_id},
        {"gameMode", aram ? "ARAM" : "CLASSIC"},
        {"gameType", "MATCHED_GAME"},
        {"gameVersion", "14.23.636.5063"},
        {"mapId", aram ? 12 : 11},
        {"participantIdentities", Json::array({identity(summoner, participant_id)})},
        {"participants", Json::array({participant(participant_id, *pick, win, rng)})},
        {"platformId", "EUW1"},
        {"queueId", queue},
        {"seasonId", 14},
        {"teams", Json::array({team(100, win == blue), team(200, win != blue)})},
    });
    // Older games further back, a few hours apart; ids fall with them.
    created -= 2 * kHour + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(6 * kHour));
    // Each step is 1,000 to 50,999, so ids are distinct and strictly falling, and twenty steps
    // stay far below the starting value.
    game_id -= 1'000 + static_cast<std::int64_t>(rng() % 50'000ULL);
  }
  return Json{{"accountId", summoner.value("accountId", Json(0))},
              {"games",
               {{"gameBeginDate", ""},
                {"gameCount", list.size()},
                {"gameEndDate", ""},
                {"gameIndexBegin", 0},
                {"gameIndexEnd", static_cast<std::int64_t>(list.size()) - 1},
                {"games", list}}},
              {"platformId", "EUW1"}};
}

nlohmann::json match_history_page(const nlohmann::json& history, std::int64_t begin,
                                  std::int64_t end) {
  // Each level is checked before it is indexed, since operator[] on a const document must not be
  // given a missing key.
  if (!history.is_object() || !history.contains("games") || !history["games"].is_object() ||
      !history["games"].contains("games") || !history["games"]["games"].is_array()) {
    return history;
  }
  Json page = history;
  const Json& all = history["games"]["games"];
  Json games = Json::array();
  const auto size = static_cast<std::int64_t>(all.size());
  // Asking for 15 to 24 of twenty games copies 15 to 19. A negative begin starts at 0, and a begin
  // past the list gives an empty page.
  for (std::int64_t i = std::max<std::int64_t>(begin, 0); i <= end && i < size; ++i)
    games.push_back(all[static_cast<std::size_t>(i)]);
  // The bounds are echoed as requested, not clipped, while gameCount tells how many games the page
  // really holds.
  page["games"]["gameIndexBegin"] = begin;
  page["games"]["gameIndexEnd"] = end;
  page["games"]["gameCount"] = games.size();
  page["games"]["games"] = std::move(games);
  return page;
}

}  // namespace brisvane::lcusim
