// Host choice, request addresses and the two wordings of the account lookup's outcomes.
#include "riot/riot_web.hpp"

#include <gtest/gtest.h>

#include "riot/ban_suggestions.hpp"
#include "riot/friends.hpp"
#include "riot/leaderboard.hpp"

namespace brisvane::riot {
namespace {

// Matching ignores letter case but otherwise takes the whole code: "sg2" goes to sea while "sg"
// does not. A region that isn't recognised, even an empty one or one with a space inside, falls
// back to americas instead of failing.
TEST(RiotWeb, RegionsRouteToTheirHostGroup) {
  const std::pair<const char*, const char*> cases[] = {
      {"EUW1", "europe"},   {"euw", "europe"},   {"eune", "europe"},    {"Tr1", "europe"},
      {"ru", "europe"},     {"na1", "americas"}, {"BR1", "americas"},   {"la2", "americas"},
      {"kr", "asia"},       {"JP1", "asia"},     {"oc1", "sea"},        {"oce", "sea"},
      {"sg2", "sea"},       {"ph2", "americas"}, {"sg", "americas"},    {"vn2", "americas"},
      {"euw2", "americas"}, {"", "americas"},    {"eu w1", "americas"},
  };
  for (const auto& [region, route] : cases) EXPECT_EQ(regional_route(region), route) << region;
}

// Each part of a Riot ID is escaped on its own, so a slash, question mark or hash in a name can't
// split the path or start a query: "a/b?c#d" becomes a%2Fb%3Fc%23d. Letters, digits and the
// characters . _ ~ - stay as they are.
TEST(RiotWeb, AddressesPutTheValueWhereTheTemplateSaysAndEncodeRiotIds) {
  // The {route} mark may stand in the host name or in the path. The last row has it in both, so
  // replacing just the first occurrence would fail there.
  const std::string host = "https://{route}.api.riotgames.com";
  const std::string path = "http://127.0.0.1:8080/{route}";
  // Both strings are complete once the table is built, so the loop below just compares. Account
  // and match rows pass a regional route such as europe, while summoner and league rows pass a
  // platform such as euw1 or kr.
  struct Case {
    std::string url, expected;
  };
  const Case cases[] = {
      {account_url(host, "europe", "Faker Fan", "EUW"),
       "https://europe.api.riotgames.com/riot/account/v1/accounts/by-riot-id/Faker%20Fan/EUW"},
      {account_url(path, "europe", "a/b?c#d", "x.y_z~-"),
       "http://127.0.0.1:8080/europe/riot/account/v1/accounts/by-riot-id/a%2Fb%3Fc%23d/x.y_z~-"},
      // Non-ASCII names go byte by byte, upper-case hex.
      {account_url(path, "asia", "Lumière", "ÉÉ"),
       "http://127.0.0.1:8080/asia/riot/account/v1/accounts/by-riot-id/Lumi%C3%A8re/%C3%89%C3%89"},
      // A name of only dots would otherwise address the parent resource.
      {account_url(path, "sea", "..", "1"),
       "http://127.0.0.1:8080/sea/riot/account/v1/accounts/by-riot-id/%2E%2E/1"},
      {summoner_url(path, "euw1", "P-1"),
       "http://127.0.0.1:8080/euw1/lol/summoner/v4/summoners/by-puuid/P-1"},
      {league_entries_url(host, "kr", "P-1"),
       "https://kr.api.riotgames.com/lol/league/v4/entries/by-puuid/P-1"},
      {ranked_match_ids_url(path, "americas", "P-1"),
       "http://127.0.0.1:8080/americas/lol/match/v5/matches/by-puuid/P-1/ids?queue=420&count=100"},
      {match_url(path, "sea", "OC1_42"), "http://127.0.0.1:8080/sea/lol/match/v5/matches/OC1_42"},
      {riot_origin("http://{route}.test/{route}", "asia"), "http://asia.test/asia"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.url, c.expected);
}

// Builds a completed exchange, whatever its status. A 404 or 503 made here is still a Response;
// only Outcome::failure stands for a request that got no answer.
net::Outcome answer(long status, std::string body) {
  return net::Response{status, std::move(body), {}};
}

// Each outcome is judged twice, once per wording. The leaderboard puts an unexpected status in its
// text and has one message for both bad bodies, while ban suggestions hide the status but tell a
// body that isn't JSON from one without a usable puuid. A puuid that is a number counts as
// missing.
TEST(RiotWeb, AccountOutcomesInBothWordings) {
  struct Case {
    net::Outcome outcome;
    const char* board;
    const char* suggestions;
  };
  const Case cases[] = {
      {net::Outcome::failure({net::TransportErrorKind::connect, "Couldn't connect"}),
       "Network: Couldn't connect", "Network error: Couldn't connect"},
      {answer(401, "{}"), "API key expired",
       "Invalid Riot API key. Please update it in Admin Panel."},
      {answer(403, "{}"), "API key expired",
       "API key expired. Please regenerate at https://portal.test."},
      {answer(404, "{}"), "Ahri Main#EUW not found",
       "Summoner not found. Check name and tag (e.g. zephyrix#NA1)."},
      {answer(429, "{}"), "Rate limited", "Rate limited. Wait a moment and try again."},
      {answer(503, "{}"), "Error 503", "Riot API error. Try again."},
      {answer(302, "{}"), "Error 302", "Riot API error. Try again."},
      {answer(200, "<html>"), "PUUID not found", "Failed to parse account data."},
      {answer(200, R"({"puuid": 7})"), "PUUID not found",
       "Could not find summoner. Check name and tag (e.g. PlayerName#NA1)."},
  };
  for (const auto& c : cases) {
    // In these rows the name and tag show up just in the leaderboard's 404 text, and the portal
    // address just in the ban suggestions' 403 text.
    auto board = judge_account_answer(c.outcome, Wording::leaderboard, "Ahri Main", "EUW",
                                      "https://portal.test");
    auto bans = judge_account_answer(c.outcome, Wording::ban_suggestions, "Ahri Main", "EUW",
                                     "https://portal.test");
    EXPECT_FALSE(board.puuid);
    EXPECT_FALSE(bans.puuid);
    EXPECT_EQ(board.error, c.board);
    EXPECT_EQ(bans.error, c.suggestions);
  }
  // Success is not limited to status 200: a 204 with a readable body yields the puuid, whereas the
  // 302 above is reported as an error.
  auto found =
      judge_account_answer(answer(204, R"({"puuid": "P-1"})"), Wording::leaderboard, "a", "b", "");
  EXPECT_EQ(found.puuid, "P-1");
}

TEST(Leaderboard, ScoresRankTierDivisionAndPoints) {
  struct Case {
    const char* tier;
    const char* rank;
    int lp;
    int score;
  };
  const Case cases[] = {
      {"GOLD", "II", 75, 337}, {"GOLD", "I", 0, 340},           {"gold", "I", 0, 340},
      {"IRON", "IV", 0, 10},   {"UNRANKED", "", 0, -100},       {"MASTER", "I", 740, 814},
      {"MASTER", "I", 9, 740}, {"CHALLENGER", "I", 1500, 1090}, {"GOLD", "i", 0, 300},
      {"WOOD", "I", 90, -51},
  };
  for (const auto& c : cases) {
    LeaderboardEntry entry;
    entry.tier = c.tier;
    entry.rank = c.rank;
    entry.lp = c.lp;
    EXPECT_EQ(leaderboard_score(entry), c.score) << c.tier << " " << c.rank << " " << c.lp;
  }
}

// An entry may be an object with named keys, where extra keys are ignored, or an array of name,
// tag and region. One entry with a missing or non-string part makes the whole result nullopt,
// which differs from the valid empty list that "[]" gives.
TEST(Friends, StoredFormsReadAndAnyIncompleteEntryEmptiesTheList) {
  using List = std::vector<Friend>;
  struct Case {
    const char* text;
    std::optional<List> expected;
  };
  const Case cases[] = {
      {R"([{"name":"A","tag":"1","region":"na1","note":"x"},["B","2","kr"]])",
       List{{"A", "1", "na1"}, {"B", "2", "kr"}}},
      {"[]", List{}},
      {R"([{"name":"A","tag":"1","region":"na1"},{"name":"B","tag":"2"}])", std::nullopt},
      {R"([["B","2"]])", std::nullopt},
      {R"([["B","2",3]])", std::nullopt},
      {R"({"name":"A","tag":"1","region":"na1"})", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_friends_json(c.text), c.expected) << c.text;
  // Writing uses the object form, with the keys in this order; the text is compared exactly.
  EXPECT_EQ(encode_friends_json({{"A", "1", "na1"}}), R"([{"name":"A","tag":"1","region":"na1"}])");
}

TEST(BanSuggestions, OpponentsSortByLossesThenGamesThenWinRateThenName) {
  // Each tally is games, then wins, so {5, 3} means 2 losses.
  const std::vector<std::pair<std::string, OpponentTally>> tallies = {
      {"Zed", {5, 3}},    // 2 losses in 5
      {"Yasuo", {3, 0}},  // 3 losses in 3
      {"Akali", {2, 0}},  // 2 losses in 2
      {"Fizz", {1, 1}},   // 0 losses in 1
      {"Diana", {2, 0}},  // 2 losses in 2, after Akali by name
      {"Talon", {1, 0}},  // 1 loss in 1
      {"Sylas", {4, 3}},  // 1 loss in 4
  };
  const auto ranked = rank_opponents(tallies);
  // Seven opponents go in and five come out: Talon and Fizz rank last and are cut. The assertion
  // also stops the test before the loop could index past a shorter result.
  ASSERT_EQ(ranked.size(), 5u);
  // The closing words depend on the number of games: 3, 4 and 5 read as a strong sample, 2 as an
  // emerging pattern. Akali and Diana tie on every number, so the name decides.
  const std::pair<const char*, const char*> expected[] = {
      {"Yasuo", "3 losses in 3 games - strong sample"},
      {"Zed", "2 losses in 5 games - strong sample"},
      {"Akali", "2 losses in 2 games - emerging pattern"},
      {"Diana", "2 losses in 2 games - emerging pattern"},
      {"Sylas", "1 loss in 4 games - strong sample"},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ranked[i].champion, expected[i].first);
    EXPECT_EQ(ranked[i].reason, expected[i].second);
  }
  EXPECT_FLOAT_EQ(ranked[1].win_rate, 0.6f);
  // Having no losses doesn't exclude a champion; Fizz was missing above because of the limit of
  // five.
  EXPECT_EQ(rank_opponents({{"Fizz", {1, 1}}})[0].reason, "0 losses in 1 game - early signal");
}

}  // namespace
}  // namespace brisvane::riot
