// The simulator's player data: ranked standing, region, match history, queues, notifications,
// accounts and queue penalties, through its real process.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "support/shared_sim_test.hpp"

namespace brisvane::testsupport {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSummoner = "/lol-summoner/v1/current-summoner";
constexpr const char* kRanked = "/lol-ranked/v1/current-ranked-stats";
constexpr const char* kRegion = "/riotclient/region-locale";
constexpr const char* kQueues = "/lol-game-queues/v1/queues";
constexpr const char* kNotifications = "/lol-notifications/v1/notifications";
// One path for two actions: GET reads the search and gives 404 while there is neither a search nor
// a penalty, POST starts a search.
constexpr const char* kSearch = "/lol-lobby/v2/lobby/matchmaking/search";
constexpr const char* kLobby = "/lol-lobby/v2/lobby";

// Both indexes are inclusive, so the default 0 to 19 asks for 20 games. The puuid goes into the
// path unescaped.
std::string history_path(const std::string& puuid, int begin = 0, int end = 19) {
  return "/lol-match-history/v1/products/lol/" + puuid +
         "/matches?begIndex=" + std::to_string(begin) + "&endIndex=" + std::to_string(end);
}

// Reads the simulator over its HTTP interface for the tests below. The helpers are static so that
// the lambdas in the tests can call them without capturing the test object.
class LcuSimPlayer : public SharedSimTest {
 protected:
  static Json get(const std::string& path) { return sim().send("GET", path).json(); }
  static std::string my_puuid() { return get(kSummoner)["puuid"].get<std::string>(); }

  // The first error entry of the search, or null when the search has none or is absent.
  static Json search_error() {
    const SimResponse r = sim().send("GET", kSearch);
    // The status is checked first because a 404 body holds no "errors" list to look into. The
    // entry is returned as a copy, since the response ends with this function.
    if (r.status != 200 || r.json()["errors"].empty()) return nullptr;
    return r.json()["errors"][0];
  }
};

// The pointer leads into `queues`, so that document must outlive it. Null when no entry has this
// type.
const Json* find_queue_type(const Json& queues, const std::string& type) {
  for (const Json& q : queues) {
    if (q["queueType"] == type) return &q;
  }
  return nullptr;
}

TEST_F(LcuSimPlayer, DefaultRankedRegionQueuesAndNotifications) {
  const Json ranked = get(kRanked);
  ASSERT_TRUE(ranked["queues"].is_array());
  const Json* solo = find_queue_type(ranked["queues"], "RANKED_SOLO_5x5");
  const Json* flex = find_queue_type(ranked["queues"], "RANKED_FLEX_SR");
  // Both pointers are followed below, so a missing entry must end the test here.
  ASSERT_TRUE(solo && flex);
  EXPECT_FALSE((*solo)["tier"].get<std::string>().empty());
  EXPECT_TRUE((*solo)["division"].is_string());
  for (const char* key : {"leaguePoints", "wins", "losses"})
    EXPECT_TRUE((*solo)[key].is_number_integer()) << key;
  // Unranked as the client writes it.
  EXPECT_EQ((*flex)["tier"], "");
  EXPECT_EQ((*flex)["division"], "NA");
  EXPECT_TRUE((*flex)["isProvisional"].is_boolean());
  // queueMap holds the same entries keyed by queue type.
  for (const Json& q : ranked["queues"])
    EXPECT_EQ(ranked["queueMap"][q["queueType"].get<std::string>()], q);
  EXPECT_EQ(ranked["highestRankedEntry"]["queueType"], "RANKED_SOLO_5x5");

  const Json region = get(kRegion);
  EXPECT_EQ(region["region"], "EUW");
  for (const char* key : {"webRegion", "locale", "webLanguage"})
    EXPECT_TRUE(region[key].is_string()) << key;

  const Json queues = get(kQueues);
  ASSERT_TRUE(queues.is_array());
  std::map<std::int64_t, std::string> availability;
  for (const Json& q : queues) {
    ASSERT_TRUE(q["id"].is_number_integer()) << q.dump();
    // A queue states its availability only through the queueAvailability text. A boolean beside it
    // must not appear, so that code reading the wrong field fails against the simulator too.
    EXPECT_FALSE(q.contains("isAvailable") || q.contains("available")) << q["id"];
    for (const char* key : {"name", "gameMode", "type"}) EXPECT_TRUE(q[key].is_string()) << key;
    EXPECT_TRUE(q["isRanked"].is_boolean());
    // Keyed by id so that the check below does not depend on the order of the list.
    availability[q["id"].get<std::int64_t>()] = q["queueAvailability"].get<std::string>();
  }
  const std::pair<std::int64_t, const char*> expected[] = {
      {420, "Available"}, {440, "Available"}, {400, "Available"},
      {450, "Available"}, {490, "Available"}, {830, "Available"},
      {840, "Available"}, {850, "Available"}, {430, "PlatformDisabled"}};
  // An id missing from the answer reads as an empty string here, which matches no expected state,
  // so absence fails as well.
  for (const auto& [id, state] : expected) EXPECT_EQ(availability[id], state) << id;

  EXPECT_EQ(get(kNotifications), Json::array());
}

TEST_F(LcuSimPlayer, DefaultMatchHistoryIsTheSignedInPlayers) {
  const std::string puuid = my_puuid();
  const Json history = get(history_path(puuid));
  const Json& games = history["games"]["games"];
  ASSERT_TRUE(games.is_array());
  EXPECT_EQ(games.size(), 20u);
  std::set<std::int64_t> champions;
  std::set<std::int64_t> ids;
  // Starts at the largest value so that the first game passes. From then on each game must be
  // strictly older than the one before, so two equal times fail.
  std::int64_t previous_creation = INT64_MAX;
  for (const Json& g : games) {
    SCOPED_TRACE(g["gameId"].dump());
    ids.insert(g["gameId"].get<std::int64_t>());
    // Epoch milliseconds, newest first.
    const std::int64_t created = g["gameCreation"].get<std::int64_t>();
    // A time given in seconds would be near 1.7 billion, far below this bound, so the check
    // catches the wrong unit.
    EXPECT_GT(created, 1'500'000'000'000LL);
    EXPECT_LT(created, previous_creation);
    previous_creation = created;
    EXPECT_TRUE(g["queueId"].is_number_integer());
    EXPECT_TRUE(g["gameDuration"].is_number_integer());
    // Only the player's own identity, and its participant under the same id.
    ASSERT_EQ(g["participantIdentities"].size(), 1u);
    const Json& me = g["participantIdentities"][0];
    EXPECT_EQ(me["player"]["puuid"], puuid);
    ASSERT_EQ(g["participants"].size(), 1u);
    const Json& p = g["participants"][0];
    EXPECT_EQ(p["participantId"], me["participantId"]);
    EXPECT_GE(p["championId"].get<std::int64_t>(), 1);
    EXPECT_TRUE(p["stats"]["win"].is_boolean());
    champions.insert(p["championId"].get<std::int64_t>());
  }
  EXPECT_EQ(ids.size(), games.size());
  // The 20 games are spread over exactly eight champions, so some champions are played more than
  // once.
  EXPECT_EQ(champions.size(), 8u);

  // A page is that stretch of the list, both ends included.
  const Json page = get(history_path(puuid, 5, 9))["games"]["games"];
  ASSERT_EQ(page.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(page[i]["gameId"], games[5 + i]["gameId"]);

  // An empty puuid and one without a stored history are both refused. Neither may fall back to the
  // signed-in player's games.
  for (const std::string& unknown : {std::string(), std::string("0b7c1d2e-0000-4000-8000-1234")}) {
    const SimResponse r = sim().send("GET", history_path(unknown));
    EXPECT_EQ(r.status, 404) << unknown;
    EXPECT_EQ(r.json()["httpStatus"], 404);
    EXPECT_EQ(r.json()["errorCode"], "RPC_ERROR");
  }
}

TEST_F(LcuSimPlayer, ControlsReplaceDocumentsLiterally) {
  const LcuSimProcess& s = sim();
  // One replaceable document: how to put it, where to read it and what to send. The path is a
  // function because the history path needs the puuid at the time of reading. The documents have
  // odd shapes, such as text in place of a list, a tier with spaces around it, or the largest
  // unsigned 64-bit number, which a signed integer or a double would not keep. Getting them back
  // equal shows that nothing is corrected on the way.
  struct Case {
    const char* what;
    std::function<void(const Json&)> put;
    std::function<std::string()> path;
    Json document;
  } cases[] = {
      // First: the summoner case below takes the puuid away.
      {"match history", [&](const Json& d) { s.put_match_history(d); },
       [] { return history_path(my_puuid()); }, Json{{"games", "none"}}},
      {"summoner", [&](const Json& d) { s.put_summoner(d); }, [] { return std::string(kSummoner); },
       Json{{"gameName", "Ärger"}, {"tagLine", ""}, {"summonerId", 18'446'744'073'709'551'615ULL}}},
      {"ranked", [&](const Json& d) { s.put_ranked(d); }, [] { return std::string(kRanked); },
       Json::parse(R"({"queues": [{"queueType": "RANKED_SOLO_5X5", "tier": " GOLD ",
                       "division": "NA", "leaguePoints": 12.5}]})")},
      {"region", [&](const Json& d) { s.put_region(d); }, [] { return std::string(kRegion); },
       Json{{"webRegion", "eune"}}},
      {"queues", [&](const Json& d) { s.put_queues(d); }, [] { return std::string(kQueues); },
       Json{{"not", "a list"}}},
      {"notifications", [&](const Json& d) { s.put_notifications(d); },
       [] { return std::string(kNotifications); },
       Json::parse(R"([{"id": 3, "type": "penalty", "data": {"message": "lockout 4:30"}}])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.put(c.document);
    const SimResponse r = sim().send("GET", c.path());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json(), c.document);
  }

  // Lobbies copy fields from the summoner, so it must stay an object.
  EXPECT_EQ(sim().send("PUT", "/sim/summoner", Json::array()).status, 400);
}

TEST_F(LcuSimPlayer, HistoriesAreKeptPerPuuid) {
  const std::string other = "11111111-2222-4333-8444-555555555555";
  // The inner braces make an object with an empty "games" list, the same two levels that a real
  // history has.
  const Json other_history = Json{{"games", {{"games", Json::array()}}}};
  sim().put_match_history(other_history, other);
  EXPECT_EQ(get(history_path(other))["games"]["games"], Json::array());
  EXPECT_EQ(get(history_path(my_puuid()))["games"]["games"].size(), 20u);

  // Without a puuid this deletes the signed-in player's history, and the other player's stays.
  sim().delete_match_history();
  EXPECT_EQ(sim().send("GET", history_path(my_puuid())).status, 404);
  EXPECT_EQ(sim().send("GET", history_path(other)).status, 200);
}

TEST_F(LcuSimPlayer, SwitchingAccountSignsInAnotherPlayer) {
  const Json before = get(kSummoner);
  // A lobby and a penalty are set up first so that the switch has something to clear.
  sim().phase("Lobby");
  sim().penalty(300);
  const std::string puuid = "7d3e2a10-5b6c-4f8e-9a0b-1c2d3e4f5a6b";
  // Only these four fields are given. The summoner and account ids are made by the simulator, and
  // displayName comes out empty.
  const Json answer = sim().switch_account(Json{
      {"puuid", puuid}, {"gameName", "Second Main"}, {"tagLine", "NA1"}, {"summonerLevel", 30}});

  const Json me = get(kSummoner);
  EXPECT_EQ(me, answer);
  EXPECT_EQ(me["puuid"], puuid);
  EXPECT_EQ(me["gameName"], "Second Main");
  EXPECT_EQ(me["tagLine"], "NA1");
  EXPECT_EQ(me["summonerLevel"], 30);
  EXPECT_EQ(me["displayName"], "");
  // 2^53 is 9,007,199,254,740,992, above which a double cannot hold every whole number. An id this
  // large shows up code that reads it as a double.
  EXPECT_GT(me["summonerId"].get<std::int64_t>(), std::int64_t{1} << 53);
  EXPECT_NE(me["summonerId"], before["summonerId"]);
  EXPECT_NE(me["accountId"], before["accountId"]);

  // A fresh client for the new account: no lobby, no penalty, its own history.
  EXPECT_EQ(get("/lol-gameflow/v1/gameflow-phase"), "None");
  EXPECT_EQ(sim().state()["penalty_remaining"], nullptr);
  const Json games = get(history_path(puuid))["games"]["games"];
  ASSERT_EQ(games.size(), 20u);
  // The new history is made for the new player: its identities carry the name and the generated
  // id, not those of the account before.
  EXPECT_EQ(games[0]["participantIdentities"][0]["player"]["gameName"], "Second Main");
  EXPECT_EQ(games[0]["participantIdentities"][0]["player"]["summonerId"], me["summonerId"]);
  sim().phase("Lobby");
  EXPECT_EQ(get(kLobby)["localMember"]["puuid"], puuid);

  // The puuid is the one required field. Missing, empty and not a string are each refused with
  // 400.
  for (const Json& bad : {Json::object(), Json{{"puuid", ""}}, Json{{"puuid", 42}}}) {
    EXPECT_EQ(sim().send("POST", "/sim/account", bad).status, 400) << bad.dump();
  }
}

TEST_F(LcuSimPlayer, PenaltyRefusesTheSearchAndCountsDown) {
  sim().phase("Lobby");
  EXPECT_EQ(sim().send("GET", kSearch).status, 404);  // not searching
  sim().penalty(300);

  const SimResponse refused = sim().send("POST", kSearch, Json::object());
  EXPECT_GE(refused.status, 400);
  // The error body repeats the HTTP status, so a reader of either sees the same number.
  EXPECT_EQ(refused.json()["httpStatus"], refused.status);
  EXPECT_EQ(get("/lol-gameflow/v1/gameflow-phase"), "Lobby");

  // With a penalty the search can be read although none was started, and the player does not count
  // as being in the queue. Before the penalty the same path gave 404.
  const Json search = get(kSearch);
  EXPECT_EQ(search["searchState"], "Error");
  EXPECT_EQ(search["isCurrentlyInQueue"], false);
  const Json error = search["errors"][0];
  EXPECT_EQ(error["errorType"], "QUEUE_DODGER");
  EXPECT_TRUE(error["message"].is_string());
  EXPECT_TRUE(error["id"].is_number_integer());
  const double first = error["penaltyTimeRemaining"].get<double>();
  // Ten seconds of room allow for a slow machine between setting the penalty and reading it.
  EXPECT_GT(first, 290.0);
  EXPECT_LT(first, 300.0);  // already running, so fractional

  const Json restriction = get(kLobby)["restrictions"][0];
  EXPECT_EQ(restriction["restrictionCode"], "QueueDodger");
  // The restriction names the player by summoner id and not by puuid.
  EXPECT_EQ(restriction["summonerIds"][0], get(kSummoner)["summonerId"]);

  // The remaining time falls on the simulator's clock.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  double later = first;
  // Polls until a lower value is seen. The deadline makes a clock that stands still fail the check
  // below and not hang the test. With about 300 seconds to run, the error entry is still there on
  // each pass.
  while (later >= first && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    later = search_error()["penaltyTimeRemaining"].get<double>();
  }
  EXPECT_LT(later, first);
  EXPECT_GT(later, 0.0);
}

TEST_F(LcuSimPlayer, ExpiredPenaltyVanishesAndSearchStarts) {
  sim().phase("Lobby");
  // Short enough to run out during the test, yet long enough for the next line to see it.
  sim().penalty(0.3);
  ASSERT_FALSE(search_error().is_null());

  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Waits on the search alone. The lobby's restriction and the simulator's own state are checked
  // afterwards, as all three must clear together.
  while (!search_error().is_null() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  // Once the penalty is over the search is absent again, not present with an empty error list.
  // That form appears only after the POST below has started one.
  EXPECT_EQ(sim().send("GET", kSearch).status, 404);
  EXPECT_EQ(get(kLobby)["restrictions"], Json::array());
  EXPECT_EQ(sim().state()["penalty_remaining"], nullptr);

  EXPECT_EQ(sim().send("POST", kSearch, Json::object()).status, 204);
  EXPECT_EQ(get(kSearch)["errors"], Json::array());
  EXPECT_EQ(get(kSearch)["searchState"], "Searching");
}

TEST_F(LcuSimPlayer, PenaltyTypesShowWhereTheClientShowsThem) {
  struct Case {
    const char* type;
    bool low_priority;
  } cases[] = {{"QUEUE_DODGER", false}, {"LEAVER_BUSTED", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each case starts afresh, so the first penalty cannot show up in the second case's answer.
    sim().reset();
    // The player must already be searching, so that the penalty has a queue to take them out of.
    sim().phase("Matchmaking");
    sim().penalty(120, c.type, "custom text");
    // A penalty takes the player out of the queue.
    EXPECT_EQ(get("/lol-gameflow/v1/gameflow-phase"), "Lobby");
    const Json search = get(kSearch);
    EXPECT_EQ(search["errors"][0]["errorType"], c.type);
    EXPECT_EQ(search["errors"][0]["message"], "custom text");
    const Json& low = search["lowPriorityData"];
    // Both types appear in the error list, but only LEAVER_BUSTED also fills lowPriorityData. For
    // QUEUE_DODGER the remaining time there is not above zero and the list of penalised players is
    // empty.
    EXPECT_EQ(low["penaltyTimeRemaining"].get<double>() > 0, c.low_priority);
    EXPECT_EQ(low["penalizedSummonerIds"].size(), c.low_priority ? 1u : 0u);
    // The full length that was given, whereas penaltyTimeRemaining counts down.
    if (c.low_priority) EXPECT_EQ(low["penaltyTime"], 120.0);
  }
  // The search existed only because of the penalty, so clearing that makes it absent again.
  sim().clear_penalty();
  EXPECT_EQ(sim().send("GET", kSearch).status, 404);

  // The seconds must be a number above zero and the type, when given, must be text. In turn: no
  // seconds, zero, negative, a number written as text, and a type that is a number.
  for (const Json& bad : {Json::object(), Json{{"seconds", 0}}, Json{{"seconds", -5}},
                          Json{{"seconds", "300"}}, Json{{"seconds", 60}, {"type", 7}}}) {
    EXPECT_EQ(sim().send("POST", "/sim/penalty", bad).status, 400) << bad.dump();
  }
}

TEST_F(LcuSimPlayer, ResetRestoresEveryDefault) {
  // Taken before anything changes, because the account switch below replaces the signed-in puuid
  // and the original one is needed again at the end.
  const std::string puuid = my_puuid();
  // Reads the five documents that do not depend on a puuid in their path. It runs before the
  // changes and after the reset, and the two lists must be equal as a whole.
  const auto snapshot = [] {
    return std::vector<Json>{get(kSummoner), get(kRanked), get(kRegion), get(kQueues),
                             get(kNotifications)};
  };
  // Match histories are compared by game id and order only, not by their full content.
  const auto game_ids = [](const Json& history) {
    std::vector<Json> ids;
    for (const Json& g : history["games"]["games"]) ids.push_back(g["gameId"]);
    return ids;
  };
  const std::vector<Json> defaults = snapshot();
  const std::vector<Json> default_games = game_ids(get(history_path(puuid)));

  // After this switch another player is signed in, so the deletion below has to name the original
  // puuid to remove the default history.
  sim().switch_account(Json{{"puuid", "99999999-8888-4777-8666-555555555555"}});
  sim().put_ranked(Json::object());
  sim().put_region(Json::object());
  sim().put_queues(Json::array());
  sim().put_notifications(Json::array({Json{{"id", 1}}}));
  sim().delete_match_history(puuid);
  sim().phase("Lobby");
  sim().penalty(300);

  sim().reset();
  EXPECT_EQ(snapshot(), defaults);
  // The original puuid is signed in again and its deleted history is back with the same games in
  // the same order.
  EXPECT_EQ(game_ids(get(history_path(puuid))), default_games);
  // The reset also forgets the history that was made for the other account.
  EXPECT_EQ(sim().send("GET", history_path("99999999-8888-4777-8666-555555555555")).status, 404);
  EXPECT_EQ(sim().state()["penalty_remaining"], nullptr);
}

}  // namespace
}  // namespace brisvane::testsupport
