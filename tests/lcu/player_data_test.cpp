// The player-data commands against the League client simulator, fed with answers shaped like the
// real client's.

#include "lcu/player_data.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lcu/lcu_client.hpp"
#include "support/shared_sim_test.hpp"

namespace brisvane::lcu {
namespace {

using testsupport::SimFault;
using util::Json;
using namespace std::chrono_literals;

constexpr const char* kPuuid = "5c3f2a9e-8d41-5b7c-a0f2-3e9d1c4b7a60";

Json summoner() {
  return Json::parse(R"({
    "accountId": 2345678901234567, "displayName": "", "gameName": "Vanelle", "tagLine": "EUW",
    "internalName": "", "nameChangeFlag": false, "percentCompleteForNextLevel": 41,
    "privacy": "PUBLIC", "profileIconId": 4568, "puuid": "5c3f2a9e-8d41-5b7c-a0f2-3e9d1c4b7a60",
    "rerollPoints": {"currentPoints": 250, "maxRolls": 2, "numberOfRolls": 0},
    "summonerId": 9007199254740993, "summonerLevel": 287, "unnamed": false,
    "xpSinceLastLevel": 1200, "xpUntilNextLevel": 2900})");
}

Json ranked_stats() {
  return Json::parse(R"({
    "earnedRegaliaRewardIds": [], "highestRankedEntry": null,
    "queueMap": {},
    "queues": [
      {"queueType": "RANKED_SOLO_5x5", "tier": "PLATINUM", "division": "III", "leaguePoints": 57,
       "wins": 61, "losses": 54, "isProvisional": false, "miniSeriesProgress": "",
       "provisionalGameThreshold": 5, "ratedRating": 0, "warnings": null},
      {"queueType": "RANKED_FLEX_SR", "tier": "", "division": "NA", "leaguePoints": 0,
       "wins": 0, "losses": 0, "isProvisional": true},
      {"queueType": "RANKED_TFT", "tier": "GOLD", "division": "I", "leaguePoints": 10}
    ],
    "seasons": {}, "splitsProgress": {}})");
}

Json participant_game(std::int64_t game_id, std::int64_t creation, std::int64_t champion_id,
                      bool win, const std::string& puuid = kPuuid) {
  return Json{{"gameCreation", creation},
              {"gameCreationDate", "2024-06-10T18:13:20.000Z"},
              {"gameDuration", 1820},
              {"gameId", game_id},
              {"gameMode", "CLASSIC"},
              {"gameType", "MATCHED_GAME"},
              {"mapId", 11},
              {"platformId", "EUW1"},
              {"queueId", 420},
              {"participantIdentities",
               {{{"participantId", 0},
                 {"player",
                  {{"gameName", "Vanelle"},
                   {"tagLine", "EUW"},
                   {"puuid", puuid},
                   {"summonerId", 9007199254740993}}}}}},
              {"participants",
               {{{"participantId", 0},
                 {"championId", champion_id},
                 {"teamId", 100},
                 {"stats", {{"win", win}, {"kills", 7}, {"deaths", 3}, {"assists", 9}}}}}}};
}

Json match_history() {
  Json games = Json::array({participant_game(7012345678, 1718043200000, 103, true),
                            participant_game(7012340001, 1718039600000, 17, false),
                            participant_game(7012330002, 1718036000000, 103, false),
                            participant_game(7012320003, 1718032400000, 0, true),
                            participant_game(7012310004, 1718050000000, 222, true, "someone")});
  return Json{{"accountId", 2345678901234567},
              {"games",
               {{"gameBeginDate", ""},
                {"gameCount", games.size()},
                {"gameEndDate", ""},
                {"gameIndexBegin", 0},
                {"gameIndexEnd", 19},
                {"games", games}}},
              {"platformId", "EUW1"}};
}

class PlayerData : public testsupport::SharedSimTest {
 protected:
  void SetUp() override {
    sim().reset();
    sim().clear_requests();
  }

  // Short limits, so that a dropped answer reads as absent quickly.
  LcuConnector connector() const {
    return LcuConnector(sim().command_line_source(), sim().ca_pem(), LcuTimeouts{1s, 2s});
  }
  void feed_player() const {
    sim().put_override("GET", paths::kCurrentSummoner, 200, summoner());
    sim().put_override("GET", paths::kRankedStats, 200, ranked_stats());
    sim().put_override("GET", paths::kRegionLocale, 200,
                       Json{{"locale", "en_GB"},
                            {"region", "EUW"},
                            {"webLanguage", "en"},
                            {"webLocale", "en-gb"},
                            {"webRegion", "euw"}});
    sim().put_override("GET", paths::match_history(kPuuid), 200, match_history());
  }
  // The client paths the simulator was asked for, in order.
  static std::vector<std::string> client_requests() {
    std::vector<std::string> paths;
    for (const Json& request : sim().requests()) {
      const auto path = request.at("path").get<std::string>();
      if (path.rfind("/sim/", 0) != 0) paths.push_back(path);
    }
    return paths;
  }
};

// What the League client answers for a resource it does not have.
Json client_not_found() {
  return Json{{"errorCode", "RPC_ERROR"}, {"httpStatus", 404}, {"message", "Not found"}};
}

TEST_F(PlayerData, ProfileCombinesTheFiveReads) {
  feed_player();
  const auto profile = get_riot_profile(connector());
  ASSERT_TRUE(profile.ok()) << profile.error();
  // The simulator's champion summary has the real names of ids 103 and 17.
  EXPECT_EQ(profile.value().dump(), OrderedJson::parse(R"({
    "puuid": "5c3f2a9e-8d41-5b7c-a0f2-3e9d1c4b7a60", "game_name": "Vanelle", "tag_line": "EUW",
    "display_name": "Vanelle#EUW", "summoner_level": 287, "profile_icon_id": 4568,
    "region": "euw1",
    "solo": {"tier": "PLATINUM", "division": "III", "league_points": 57, "wins": 61,
             "losses": 54},
    "flex": null,
    "recent_champions": [{"name": "Ahri", "games": 2, "wins": 1},
                         {"name": "Teemo", "games": 1, "wins": 0}],
    "recent_wins": 1, "recent_losses": 2})")
                                        .dump());
  EXPECT_EQ(
      client_requests(),
      (std::vector<std::string>{paths::kCurrentSummoner, paths::kRankedStats, paths::kRegionLocale,
                                paths::kChampionSummary, paths::match_history(kPuuid)}));
}

TEST_F(PlayerData, ProfileOfAFreshAccountTakesTheDefaults) {
  // The secondary reads answer the client's 404 error objects.
  sim().put_override("GET", paths::kCurrentSummoner, 200,
                     Json{{"puuid", ""}, {"displayName", ""}, {"summonerLevel", 0}});
  for (const auto* path : {paths::kRankedStats, paths::kRegionLocale}) {
    sim().put_override("GET", path, 404, client_not_found());
  }
  const auto profile = get_riot_profile(connector());
  ASSERT_TRUE(profile.ok()) << profile.error();
  EXPECT_EQ(profile.value().dump(), OrderedJson::parse(R"({
    "puuid": "", "game_name": "", "tag_line": "", "display_name": "", "summoner_level": 0,
    "profile_icon_id": 29, "region": "", "solo": null, "flex": null, "recent_champions": [],
    "recent_wins": 0, "recent_losses": 0})")
                                        .dump());
  EXPECT_EQ(client_requests().back(),
            "/lol-match-history/v1/products/lol//matches?begIndex=0&endIndex=19");
}

TEST_F(PlayerData, LatestMatchIsTheNewestGameOfThePlayer) {
  feed_player();
  const auto latest = get_latest_completed_match_result(connector());
  ASSERT_TRUE(latest.ok()) << latest.error();
  EXPECT_EQ(latest.value().dump(),
            OrderedJson::parse(R"({"game_id": 7012345678, "game_creation": 1718043200000,
                                   "queue_id": 420, "champion_id": 103, "champion_name": "Ahri",
                                   "result": "win"})")
                .dump());
  EXPECT_EQ(client_requests(),
            (std::vector<std::string>{paths::kCurrentSummoner, paths::kChampionSummary,
                                      paths::match_history(kPuuid)}));
}

TEST_F(PlayerData, LatestMatchWithoutAPuuidIsNull) {
  sim().put_override("GET", paths::kCurrentSummoner, 200, Json{{"gameName", "Vanelle"}});
  const auto latest = get_latest_completed_match_result(connector());
  ASSERT_TRUE(latest.ok()) << latest.error();
  EXPECT_TRUE(latest.value().is_null());
  EXPECT_EQ(client_requests(), std::vector<std::string>{paths::kCurrentSummoner});
}

TEST_F(PlayerData, NoSummonerAnswerMeansTheProfileIsNotReady) {
  for (const auto& command : {get_riot_profile, get_latest_completed_match_result}) {
    sim().faults(SimFault{.path_prefix = paths::kCurrentSummoner, .drop = true});
    const auto answer = command(connector());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Riot profile is not ready yet");
  }
}

TEST_F(PlayerData, RankedQueueStatusReadsTheClientsAvailabilityField) {
  sim().put_override("GET", paths::kGameQueues, 200, Json::parse(R"([
    {"id": 400, "name": "Draft Pick", "queueAvailability": "Available", "isRanked": false},
    {"id": 420, "name": "Ranked Solo/Duo", "queueAvailability": "Available", "isRanked": true,
     "gameMode": "CLASSIC", "mapId": 11},
    {"id": 440, "name": "Ranked Flex", "queueAvailability": "PlatformDisabled", "isRanked": true}
  ])"));
  const auto status = get_ranked_queue_status(connector());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(status.value().dump(), R"({"solo":true,"flex":false,"checked":true})");
  EXPECT_EQ(client_requests(), std::vector<std::string>{paths::kGameQueues});
}

TEST_F(PlayerData, RankedQueueStatusFailures) {
  // The client's 404 error object: JSON, but no list.
  sim().put_override("GET", paths::kGameQueues, 404, client_not_found());
  auto status = get_ranked_queue_status(connector());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "League queues response was not a list");

  sim().faults(SimFault{.path_prefix = paths::kGameQueues, .drop = true});
  status = get_ranked_queue_status(connector());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Could not read League queues");
}

TEST_F(PlayerData, DodgePenaltyWalksSearchLobbyAndNotifications) {
  struct Case {
    const char* search;
    const char* lobby;
    const char* notifications;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"dodgeData": {"dodgerId": 0, "state": "Invalid"},
           "errors": [{"errorType": "QUEUE_DODGER", "id": 1, "message": "",
                       "penalizedSummonerId": 9007199254740993, "penaltyTimeRemaining": 284.7}],
           "estimatedQueueTime": 92.5, "isCurrentlyInQueue": false,
           "lowPriorityData": {"bustedLeaverAccessToken": "", "penalizedSummonerIds": [],
                               "penaltyTime": 0.0, "penaltyTimeRemaining": 0.0, "reason": ""},
           "readyCheck": {"timer": 0.0}, "searchState": "Error", "timeInQueue": 0.0})",
       "{}", "[]",
       R"({"active":true,"connected":true,"seconds":285,"totalSeconds":285,)"
       R"("reason":"Queue dodge lockout"})"},
      {R"({"errors": [], "searchState": "Searching", "timeInQueue": 31.0,
           "estimatedQueueTime": 120.0, "readyCheck": {"timer": 0.0}})",
       R"({"gameConfig": {"queueId": 420}, "restrictions": [
             {"restrictionType": "QUEUE_RESTRICTED", "summonerIds": [],
              "expiredTimestamp": 1718043500000, "remainingTime": 900000}]})",
       R"([{"critical": true, "data": {
             "details": "You have been placed in a queue lockout for 4:30 for dodging.",
             "title": "Queue Lockout"},
            "detailKey": "pre_translated_details", "state": "toast",
            "titleKey": "pre_translated_title", "type": "queue_lockout"}])",
       R"({"active":true,"connected":true,"seconds":900,"totalSeconds":900,)"
       R"("reason":"Queue dodge lockout"})"},
      {R"({"errors": [], "searchState": "Searching", "timeInQueue": 31.0})", "{}",
       R"([{"data": {"details": "You have been placed in a queue lockout for 4:30 for dodging.",
                     "title": "Queue Lockout"}, "type": "queue_lockout"}])",
       R"({"active":true,"connected":true,"seconds":270,"totalSeconds":270,)"
       R"("reason":"You have been placed in a queue lockout for 4:30 for dodging."})"},
      {R"({"errors": [], "searchState": "Searching", "timeInQueue": 31.0,
           "readyCheck": {"timer": 8.0, "state": "InProgress"}})",
       "{}", "[]",
       R"({"active":false,"connected":true,"seconds":0,"totalSeconds":0,)"
       R"("reason":"Queue dodge lockout"})"},
  };
  for (const auto& c : cases) {
    sim().put_override("GET", paths::kSearch, 200, Json::parse(c.search));
    sim().put_override("GET", paths::kLobby, 200, Json::parse(c.lobby));
    sim().put_override("GET", paths::kNotifications, 200, Json::parse(c.notifications));
    sim().clear_requests();
    const auto penalty = get_dodge_penalty(connector());
    ASSERT_TRUE(penalty.ok());
    EXPECT_EQ(penalty.value().dump(), c.expected) << c.search;
    EXPECT_EQ(client_requests(),
              (std::vector<std::string>{paths::kSearch, paths::kLobby, paths::kNotifications}));
  }
}

TEST_F(PlayerData, DodgePenaltyFromTheSimulatorsOwnAnswers) {
  // The simulator's search, lobby and notifications as it builds them, with no overrides.
  struct Case {
    const char* what;
    std::function<void()> set_up;
    bool active;
    std::uint64_t low, high;  // the seconds expected, a penalty having counted down a little
  };
  const Case cases[] = {
      {"a ready check under way",
       [] {
         sim().send("POST", paths::kLobby, Json{{"queueId", 420}});
         sim().send("POST", paths::kSearch);
         sim().phase("ReadyCheck");
         // Until the ready check's own timer has counted past a second: what was read as a
         // lockout.
         for (int i = 0; i < 400; ++i) {
           const Json search = sim().send("GET", paths::kSearch).json();
           if (search.is_object() && search["readyCheck"].value("timer", 0.0) >= 1.5) return;
           std::this_thread::sleep_for(10ms);
         }
         FAIL() << "the ready check's timer did not count";
       },
       false, 0, 0},
      {"a dodge", [] { sim().penalty(300); }, true, 290, 300},
      {"low priority", [] { sim().penalty(120, "LEAVER_BUSTED"); }, true, 110, 120},
  };
  for (const auto& c : cases) {
    sim().reset();
    c.set_up();
    const auto penalty = get_dodge_penalty(connector());
    ASSERT_TRUE(penalty.ok()) << c.what;
    EXPECT_EQ(penalty.value()["active"], c.active) << c.what << penalty.value().dump();
    const auto seconds = penalty.value()["seconds"].get<std::uint64_t>();
    EXPECT_GE(seconds, c.low) << c.what;
    EXPECT_LE(seconds, c.high) << c.what;
  }
}

TEST(PlayerDataWithoutClient, EveryCommandSaysSo) {
  const LcuConnector nobody(platform::fixed_command_line_source(std::string()), "");
  for (const auto& command :
       {get_riot_profile, get_ranked_queue_status, get_latest_completed_match_result}) {
    const auto answer = command(nobody);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "League Client not found");
  }
  const auto penalty = get_dodge_penalty(nobody);
  ASSERT_TRUE(penalty.ok());
  EXPECT_EQ(penalty.value().dump(), R"({"active":false,"connected":false})");
}

}  // namespace
}  // namespace brisvane::lcu
