#include "lcu/player_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lcu/dodge_penalty.hpp"

namespace brisvane::lcu {
namespace {

using util::Json;

Json parse(const char* text) {
  return Json::parse(text);
}

TEST(DisplayName, FollowsTheNamePrecedence) {
  struct Case {
    const char* summoner;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"gameName":"Faker","tagLine":"KR1","displayName":"Old"})", "Faker#KR1"},
      {R"({"gameName":"Faker","tagLine":"","displayName":"Old"})", "Faker"},
      {R"({"gameName":"Faker","displayName":"Old"})", "Faker"},
      {R"({"gameName":"Faker","tagLine":7})", "Faker"},
      {R"({"gameName":"","tagLine":"KR1","displayName":"Legacy"})", "Legacy"},
      {R"({"gameName":"","tagLine":"KR1","displayName":""})", ""},
      {R"({"displayName":5})", "Riot Player"},
      {R"({})", "Riot Player"},
      {R"([])", "Riot Player"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(display_name(parse(c.summoner)), c.expected) << c.summoner;
  }
}

TEST(PlatformCode, MapsRegionsOfAnyCase) {
  struct Case {
    const char* region_locale;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"region":"NA"})", "na1"},
      {R"({"region":"eune"})", "eun1"},
      {R"({"region":"EUN1"})", "eun1"},
      {R"({"region":"Las"})", "la2"},
      {R"({"region":"kr"})", "kr"},
      {R"({"region":"PBE"})", "pbe"},
      {R"({"region":"Xyz1"})", "xyz1"},
      {R"({"webRegion":"euw"})", "euw1"},
      // An empty region text still wins over webRegion.
      {R"({"region":"","webRegion":"euw"})", ""},
      {R"({"region":3,"webRegion":"tr"})", "tr1"},
      {R"({})", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform_code(parse(c.region_locale)), c.expected) << c.region_locale;
  }
}

TEST(RankRecord, ReadsTheWantedQueue) {
  struct Case {
    const char* stats;
    const char* queue;
    const char* expected;  // dumped record or "null"
  };
  const Case cases[] = {
      {R"({"queues":[{"queueType":"RANKED_SOLO_5x5","tier":"  GOLD ","division":"II",
           "leaguePoints":42,"wins":10,"losses":8}]})",
       kSoloQueueType,
       R"({"tier":"GOLD","division":"II","league_points":42,"wins":10,"losses":8})"},
      {R"({"queues":[{"queueType":"RANKED_SOLO_5X5","tier":"MASTER","division":"NA",
           "leaguePoints":120}]})",
       kSoloQueueType,
       R"({"tier":"MASTER","division":"","league_points":120,"wins":0,"losses":0})"},
      // The capital X is accepted for solo only.
      {R"({"queues":[{"queueType":"RANKED_SOLO_5X5","tier":"GOLD"}]})", kFlexQueueType, "null"},
      {R"({"queues":[{"queueType":"RANKED_FLEX_SR","tier":"SILVER","rank":"IV","wins":2.5}]})",
       kFlexQueueType,
       R"({"tier":"SILVER","division":"IV","league_points":0,"wins":0,"losses":0})"},
      {R"({"queues":[{"queueType":"RANKED_SOLO_5x5","tier":"","division":"NA"}]})", kSoloQueueType,
       "null"},
      {R"({"queues":[{"queueType":"RANKED_SOLO_5x5","tier":"   "}]})", kSoloQueueType, "null"},
      // The first matching entry decides, even when it is unranked.
      {R"({"queues":[{"queueType":"RANKED_SOLO_5x5"},
                     {"queueType":"RANKED_SOLO_5x5","tier":"GOLD"}]})",
       kSoloQueueType, "null"},
      {R"({"queues":{}})", kSoloQueueType, "null"},
      {R"(null)", kSoloQueueType, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rank_record(parse(c.stats), c.queue).dump(), OrderedJson::parse(c.expected).dump())
        << c.stats;
  }
}

// A match-history game in which `puuid` played `champion_id` and won or lost.
Json game(const std::string& puuid, Json champion_id, bool win, std::int64_t game_id = 1,
          std::int64_t creation = 1) {
  return Json{{"gameId", game_id},
              {"gameCreation", creation},
              {"queueId", 420},
              {"participantIdentities",
               Json::array({{{"participantId", 1}, {"player", {{"puuid", "someone-else"}}}},
                            {{"participantId", 2}, {"player", {{"puuid", puuid}}}}})},
              {"participants",
               Json::array({{{"participantId", 1}, {"championId", 99}, {"stats", {{"win", !win}}}},
                            {{"participantId", 2},
                             {"championId", std::move(champion_id)},
                             {"stats", {{"win", win}}}}})}};
}

const ChampionNames kNames{{1, "Annie"},        {2, "Olaf"},     {3, "Galio"},
                           {4, "Twisted Fate"}, {5, "Xin Zhao"}, {6, "Urgot"}};

TEST(RecentGames, KeepsFiveChampionsOfSixButCountsEveryGame) {
  std::vector<Json> games;
  for (int id = 1; id <= 6; ++id) games.push_back(game("me", id, id % 2 == 0));
  const RecentGames recent = recent_games(games, "me", kNames);
  EXPECT_EQ(recent.champions.size(), 5u);
  EXPECT_EQ(recent.wins, 3);
  EXPECT_EQ(recent.losses, 3);
  // Equal games: the winners come first.
  EXPECT_EQ(recent.champions[0]["wins"], 1);
  EXPECT_EQ(recent.champions[2]["wins"], 1);
  EXPECT_EQ(recent.champions[3]["wins"], 0);
}

TEST(RecentGames, SortsByGamesThenWinsAndNamesUnknownIds) {
  const std::vector<Json> games{game("me", 1, false), game("me", 777, true), game("me", 777, false),
                                game("me", 2, true),  game("me", 1, false),  game("me", 1, true)};
  const RecentGames recent = recent_games(games, "me", kNames);
  EXPECT_EQ(recent.champions.dump(), OrderedJson::parse(R"([{"name":"Annie","games":3,"wins":1},
                                   {"name":"Champion 777","games":2,"wins":1},
                                   {"name":"Olaf","games":1,"wins":1}])")
                                         .dump());
}

TEST(RecentGames, SkipsGamesWithoutAUsablePlayerEntry) {
  Json unmatched = game("me", 3, true);
  unmatched["participants"][1]["participantId"] = 9;
  Json negative_id = game("me", 3, true);
  negative_id["participantIdentities"][1]["participantId"] = -2;
  const std::vector<Json> games{
      game("me", 0, true), game("me", Json("4"), true), game("someone", 3, true), unmatched,
      negative_id,         Json("not a game"),          game("me", 5, false)};
  const RecentGames recent = recent_games(games, "me", kNames);
  EXPECT_EQ(recent.champions.dump(),
            OrderedJson::parse(R"([{"name":"Xin Zhao","games":1,"wins":0}])").dump());
  EXPECT_EQ(recent.wins, 0);
  EXPECT_EQ(recent.losses, 1);
}

TEST(LatestGame, KeepsTheNewestCompletedGameAndTheFirstOfATie) {
  const std::vector<Json> games{
      game("me", 1, true, 10, 500),    game("me", 2, false, 11, 900),
      game("me", 3, true, 12, 900),    game("me", 0, true, 13, 2000),  // no champion
      game("me", 4, true, 0, 3000),                                    // no game id
      game("me", 5, true, 14, 0),                                      // no creation time
      game("other", 6, true, 15, 4000)};
  EXPECT_EQ(latest_game(games, "me", kNames).dump(),
            OrderedJson::parse(R"({"game_id":11,"game_creation":900,"queue_id":420,
                                   "champion_id":2,"champion_name":"Olaf","result":"loss"})")
                .dump());
  EXPECT_TRUE(latest_game({games[3], games[4], games[5]}, "me", kNames).is_null());
}

TEST(QueueStatus, ReadsAvailabilityFromEveryKnownField) {
  struct Case {
    const char* queue;
    bool available;
  };
  const Case cases[] = {
      {R"({"id":420})", true},
      {R"({"id":420,"isAvailable":false,"available":true})", false},
      {R"({"id":420,"isAvailable":"yes","available":false})", false},
      {R"({"id":420,"queueState":"ON","availability":"Available"})", false},
      {R"({"id":420,"queueState":"Enabled"})", true},
      {R"({"id":420,"availability":"NORMAL"})", true},
      {R"({"id":420,"queueAvailability":"Available"})", true},
      {R"({"id":420,"queueAvailability":"PlatformDisabled"})", false},
      {R"({"id":420,"availability":"","queueAvailability":"PlatformDisabled"})", true},
      {R"({"id":420,"queueAvailability":false})", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(queue_available(parse(c.queue)), c.available) << c.queue;
  }
}

TEST(QueueStatus, LaterEntriesReplaceEarlierOnes) {
  struct Case {
    const char* queues;
    const char* expected;
  };
  const Case cases[] = {
      {R"([{"id":420,"isAvailable":false},{"queueId":420,"isAvailable":true}])",
       R"({"solo":true,"flex":null,"checked":true})"},
      {R"([{"id":440,"queueAvailability":"PlatformDisabled"},{"id":"420"},{"queueId":1.5}])",
       R"({"solo":null,"flex":false,"checked":true})"},
      {R"([{"id":450},7,null])", R"({"solo":null,"flex":null,"checked":false})"},
      {R"([])", R"({"solo":null,"flex":null,"checked":false})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ranked_queue_status(parse(c.queues)).dump(), OrderedJson::parse(c.expected).dump())
        << c.queues;
  }
}

TEST(PenaltySeconds, NormalisesNumbers) {
  struct Case {
    const char* value;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {"300", 300},  {"284.2", 285},  {"0.001", 1},    {"0", 0},
      {"-5", 0},     {"\"300\"", 0},  {"true", 0},     {"86400", 86400},
      {"86401", 86}, {"300000", 300}, {"86400.5", 86}, {"18446744073709551615", 0},
      {"1e300", 0},
  };
  for (const auto& c : cases) {
    const Json value = parse(c.value);
    EXPECT_EQ(normalise_seconds(&value), c.seconds) << c.value;
  }
  EXPECT_EQ(normalise_seconds(nullptr), 0u);
}

TEST(PenaltySeconds, ReadsClockAndMinuteForms) {
  struct Case {
    const char* text;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {"Queue lockout: 4:30 remaining", 270},
      {"lockout (4:30).", 270},
      {"lockout +2:05", 125},
      {"lockout 4:60 or 5m", 300},  // 60 is no second count: the minute form answers
      {"lockout 1:2:3", 0},
      {"dodge timer 5m", 300},
      {"DODGE (15M),", 900},
      {"dodge 5min", 0},
      {"dodge m", 0},
      {"dodge 5m 4:00", 240},  // the clock form is looked for first
      {"dodge éé5m", 0},
      {"dodge 99999999999999999999m", 0},
      {"no numbers here", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(text_seconds(c.text), c.seconds) << c.text;
}

PenaltyAccumulator walk(const char* json) {
  PenaltyAccumulator accumulator;
  walk_penalty(parse(json), false, accumulator);
  return accumulator;
}

TEST(PenaltyWalker, FindsTheLongestPenaltyInContext) {
  struct Case {
    const char* answer;
    std::uint64_t best;
    std::uint64_t total;
    const char* reason;
  };
  const Case cases[] = {
      {R"(["You have a queue lockout of 4:30 for leaving"])", 270, 270,
       "You have a queue lockout of 4:30 for leaving"},
      {R"({"body":"Dodge penalty: wait 5m"})", 300, 300, "Dodge penalty: wait 5m"},
      {R"({"errors":[{"errorType":"QUEUE_DODGER","penaltyTimeRemaining":300000}]})", 300, 300,
       "QUEUE_DODGER"},
      {R"({"errors":[{"errorType":"QUEUE_DODGER","penaltyTimeRemaining":86400}]})", 86400, 86400,
       "QUEUE_DODGER"},
      {R"({"errors":[{"errorType":"QUEUE_DODGER","penaltyTimeRemaining":284.3,
                      "penaltyTime":360}]})",
       285, 360, "QUEUE_DODGER"},
      // The largest time key counts; a total below the candidate is raised to it.
      {R"({"type":"LEAVER_BUSTER_LOW_PRIORITY","title":"Low priority queue",
           "timer":120,"remainingTime":600,"totalTime":60})",
       600, 600, "Low priority queue"},
      {R"({"restrictions":[{"restrictionType":"QUEUE_DODGER","expiresAt":1,"remainingTime":30}]})",
       30, 30, "Queue dodge lockout"},
      // A penalty key above makes everything below penalty context.
      {R"({"reason":"penalty","details":{"nested":{"timeRemaining":45}}})", 45, 45,
       "Queue dodge lockout"},
      // Time keys and clock texts without any penalty wording are ignored.
      {R"({"searchState":"Searching","timeInQueue":12.0,"estimatedQueueTime":90,
           "readyCheck":{"timer":8},"lobby":{"timer":300}})",
       0, 0, ""},
      {R"({"message":"Game starts at 4:30"})", 0, 0, ""},
      {R"(["Game starts at 4:30"])", 0, 0, ""},
      // The search during a ready check, as the client sends it: "dodgeWarning": "None" says
      // there is no warning, and the ready check's timer counts up from its start.
      {R"({"dodgeData":{"dodgerId":0,"state":"Invalid"},"errors":[],"estimatedQueueTime":93.5,
           "isCurrentlyInQueue":true,"lobbyId":"",
           "lowPriorityData":{"bustedLeaverAccessToken":"","penalizedSummonerIds":[],
                              "penaltyTime":0.0,"penaltyTimeRemaining":0.0,"reason":""},
           "queueId":420,"readyCheck":{"declinerIds":[],"dodgeWarning":"None",
                                       "playerResponse":"None","state":"InProgress",
                                       "suggestedPlayers":[],"timer":7.0},
           "searchState":"Found","timeInQueue":41.0})",
       0, 0, ""},
      // The ready check on its own, and one whose warning is real: still no penalty time.
      {R"({"declinerIds":[],"dodgeWarning":"None","playerResponse":"None","state":"InProgress",
           "suggestedPlayers":[],"timer":3.0})",
       0, 0, ""},
      {R"({"readyCheck":{"dodgeWarning":"Warning","state":"InProgress","timer":9.0}})", 0, 0, ""},
      // Values that say there is nothing add no context, whatever their field's name.
      {R"({"penaltyReason":"  NONE ","timeRemaining":40})", 0, 0, ""},
      {R"({"dodgeWarning":"","timeRemaining":40})", 0, 0, ""},
      // A real error beside the ready check is still found.
      {R"({"errors":[{"errorType":"QUEUE_DODGER","id":1,"penaltyTimeRemaining":284.7}],
           "readyCheck":{"declinerIds":[],"dodgeWarning":"None","playerResponse":"None",
                         "state":"Invalid","suggestedPlayers":[],"timer":12.0},
           "searchState":"Error"})",
       285, 285, "QUEUE_DODGER"},
      // Low priority and the lobby's restriction as the client gives them.
      {R"({"errors":[{"errorType":"LEAVER_BUSTED","id":2,
                      "message":"You are in the low priority queue for leaving games.",
                      "penaltyTimeRemaining":118.2}],
           "lowPriorityData":{"bustedLeaverAccessToken":"","penalizedSummonerIds":[7],
                              "penaltyTime":120.0,"penaltyTimeRemaining":118.2,
                              "reason":"LEAVER_BUSTED"}})",
       119, 119, "You are in the low priority queue for leaving games."},
      {R"({"restrictions":[{"expiredTimestamp":1718043500000,
                            "restrictionArgs":{"penaltyTimeRemaining":299.5},
                            "restrictionCode":"QueueDodger","summonerIds":[7],
                            "summonerIdsString":"7,"}]})",
       300, 300, "Queue dodge lockout"},
  };
  for (const auto& c : cases) {
    const auto accumulator = walk(c.answer);
    EXPECT_EQ(accumulator.best, c.best) << c.answer;
    EXPECT_EQ(accumulator.total, c.total) << c.answer;
    EXPECT_EQ(accumulator.reason, c.reason) << c.answer;
  }
}

TEST(PenaltyWalker, AnswerDefaultsTheReasonAndNeverShowsATotalBelowTheRemainder) {
  PenaltyAccumulator accumulator;
  EXPECT_EQ(penalty_answer(accumulator).dump(),
            R"({"active":false,"connected":true,"seconds":0,"totalSeconds":0,)"
            R"("reason":"Queue dodge lockout"})");
  accumulator = {90, 30, "Left a game"};
  EXPECT_EQ(penalty_answer(accumulator).dump(),
            R"({"active":true,"connected":true,"seconds":90,"totalSeconds":90,)"
            R"("reason":"Left a game"})");
}

}  // namespace
}  // namespace brisvane::lcu
