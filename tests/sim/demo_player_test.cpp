// The run command's demo pairs the League client simulator with the Riot web API stand-in: both
// have to tell of one player, or the community screens show a player the client does not know.
// The simulator's signed-in player (through its real process) against the stand-in's own data
// file, through its real server.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lcu/player_rules.hpp"
#include "net/http_client.hpp"
#include "riot/riot_web.hpp"
#include "riot_sim.hpp"
#include "support/shared_sim_test.hpp"

namespace brisvane::testsupport {
namespace {

constexpr const char* kDemoKey = "RGAPI-00000000-demo-0000-0000-000000000000";

class DemoPlayer : public SharedSimTest {
 protected:
  static Json client(const std::string& path) { return sim().send("GET", path).json(); }

  Json riot(const std::string& url) {
    auto answer = http_.get(url, {{"X-Riot-Token", kDemoKey}});
    if (!answer || answer.value().status != 200) {
      ADD_FAILURE() << url << " answered " << (answer ? answer.value().status : -1);
      return nullptr;
    }
    return Json::parse(answer.value().body);
  }

  riotsim::RiotSim riot_sim_{riotsim::read_data_file(RIOT_SIM_DEFAULT_DATA)};
  net::HttpClient http_ = *net::HttpClient::create({});
};

// The standing of one queue as both sides write it, unranked as "".
std::string standing(const Json& entry, const char* tier, const char* division) {
  const std::string t = entry.value(tier, "");
  if (t.empty() || t == "NONE") return "";
  return t + " " + entry.value(division, "") + " " +
         std::to_string(entry.value("leaguePoints", 0)) + " LP " +
         std::to_string(entry.value("wins", 0)) + "W " + std::to_string(entry.value("losses", 0)) +
         "L";
}

TEST_F(DemoPlayer, TheRiotStandInKnowsTheClientsPlayerAndItsRankedGames) {
  riot_sim_.start();
  const std::string t = riot_sim_.url_template();
  const Json summoner = client("/lol-summoner/v1/current-summoner");
  const std::string puuid = summoner["puuid"];
  const std::string platform = lcu::platform_code(client("/riotclient/region-locale"));
  const std::string route = riot::regional_route(platform);

  const Json account = riot(riot::account_url(t, route, summoner["gameName"].get<std::string>(),
                                              summoner["tagLine"].get<std::string>()));
  ASSERT_TRUE(account.is_object());
  EXPECT_EQ(account["puuid"], puuid);
  EXPECT_EQ(account["gameName"], summoner["gameName"]);
  EXPECT_EQ(account["tagLine"], summoner["tagLine"]);

  const Json riot_summoner = riot(riot::summoner_url(t, platform, puuid));
  EXPECT_EQ(riot_summoner["summonerLevel"], summoner["summonerLevel"]);
  EXPECT_EQ(riot_summoner["profileIconId"], summoner["profileIconId"]);

  // Every ranked queue stands the same on both sides (a queue unranked in the client has no
  // league entry).
  const Json ranked = client("/lol-ranked/v1/current-ranked-stats");
  const Json leagues = riot(riot::league_entries_url(t, platform, puuid));
  for (const char* queue : {"RANKED_SOLO_5x5", "RANKED_FLEX_SR"}) {
    std::string riot_standing;
    for (const Json& league : leagues) {
      if (league["queueType"] == queue) riot_standing = standing(league, "tier", "rank");
    }
    EXPECT_EQ(riot_standing, standing(ranked["queueMap"][queue], "tier", "division")) << queue;
  }

  // The ranked solo/duo games are the client's latest ones, newest first: the same champion, the
  // same result and the same length each.
  using Game = std::pair<std::string, std::string>;  // champion id, result and length
  std::vector<Game> client_games;
  const Json history =
      client("/lol-match-history/v1/products/lol/" + puuid + "/matches?begIndex=0&endIndex=19");
  for (const Json& game : history["games"]["games"]) {
    if (game["queueId"] != 420) continue;
    const Json& me = game["participants"][0];
    client_games.emplace_back(
        me["championId"].dump(),
        std::string(me["stats"]["win"] ? "win " : "loss ") + game["gameDuration"].dump());
  }
  std::vector<Game> riot_games;
  for (const Json& id : riot(riot::ranked_match_ids_url(t, route, puuid))) {
    const Json match = riot(riot::match_url(t, route, id.get<std::string>()));
    for (const Json& p : match["info"]["participants"]) {
      if (p["puuid"] != puuid) continue;
      riot_games.emplace_back(p["championId"].dump(), std::string(p["win"] ? "win " : "loss ") +
                                                          match["info"]["gameDuration"].dump());
    }
  }
  EXPECT_FALSE(client_games.empty());
  EXPECT_EQ(riot_games, client_games);
}

}  // namespace
}  // namespace brisvane::testsupport
