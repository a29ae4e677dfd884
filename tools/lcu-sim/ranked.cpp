/*
 * Produces the default ranked document from a small table with one row per queue. Each row is
 * expanded by entry() into the full object, which goes both into the queues list and, under its
 * queue type, into queueMap, so the two views agree. The solo queue row is expanded once more for
 * the highest-entry fields.
 */
#include "ranked.hpp"

#include <string>

namespace brisvane::lcusim {
namespace {

using Json = nlohmann::json;

struct Standing {
  const char* queue_type;
  const char* tier;      // "" or "NONE" when unranked
  const char* division;  // "NA" when unranked and for apex tiers
  int league_points;
  int wins;
  int losses;
  int provisional_remaining;
};

// The highest tier and division repeat the current ones. A queue counts as provisional while games
// remain: 5 left gives true, 0 gives false, so CHERRY is unranked yet not provisional.
Json entry(const Standing& s) {
  return Json{{"division", s.division},
              {"highestDivision", s.division},
              {"highestTier", s.tier},
              {"isProvisional", s.provisional_remaining > 0},
              {"leaguePoints", s.league_points},
              {"losses", s.losses},
              {"miniSeriesProgress", ""},
              {"previousSeasonAchievedDivision", "NA"},
              {"previousSeasonAchievedTier", "NONE"},
              {"previousSeasonEndDivision", "NA"},
              {"previousSeasonEndTier", "NONE"},
              {"provisionalGameThreshold", 5},
              {"provisionalGamesRemaining", s.provisional_remaining},
              {"queueType", s.queue_type},
              {"ratedRating", 0},
              {"ratedTier", "NONE"},
              {"tier", s.tier},
              {"warnings", nullptr},
              {"wins", s.wins}};
}

}  // namespace

nlohmann::json default_ranked_stats() {
  // The solo queue row has to stay first, because standings[0] is taken below as the highest
  // ranked entry.
  const Standing standings[] = {
      {"RANKED_SOLO_5x5", "GOLD", "II", 47, 41, 38, 0},
      {"RANKED_FLEX_SR", "", "NA", 0, 0, 0, 5},
      {"CHERRY", "", "NA", 0, 0, 0, 0},
      {"RANKED_TFT", "NONE", "NA", 0, 0, 0, 5},
      {"RANKED_TFT_DOUBLE_UP", "NONE", "NA", 0, 0, 0, 5},
  };
  Json queues = Json::array();
  Json queue_map = Json::object();
  for (const Standing& s : standings) {
    queues.push_back(entry(s));
    queue_map[s.queue_type] = entry(s);
  }
  Json solo = entry(standings[0]);
  solo["previousSeasonEndTier"] = "SILVER";
  solo["previousSeasonEndDivision"] = "I";
  Json seasons = Json::object();
  // Only these two queues get a season block; the other rows of the table have none.
  for (const char* q : {"RANKED_SOLO_5x5", "RANKED_FLEX_SR"}) {
    seasons[q] = {
        {"currentSeasonEnd", 1'767'225'599'000LL}, {"currentSeasonId", 14}, {"nextSeasonStart", 0}};
  }
  return Json{{"earnedRegaliaRewardIds", Json::array()},
              {"highestCurrentSeasonReachedTierSR", "GOLD"},
              {"highestPreviousSeasonAchievedDivision", "I"},
              {"highestPreviousSeasonAchievedTier", "SILVER"},
              {"highestPreviousSeasonEndDivision", "I"},
              {"highestPreviousSeasonEndTier", "SILVER"},
              {"highestRankedEntry", solo},
              {"highestRankedEntrySR", solo},
              {"queueMap", queue_map},
              {"queues", queues},
              {"rankedRegaliaLevel", 2},
              {"seasons", seasons},
              {"splitsProgress", Json::object()}};
}

}  // namespace brisvane::lcusim
