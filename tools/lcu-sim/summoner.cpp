#include "summoner.hpp"

namespace brisvane::lcusim {

nlohmann::json default_summoner() {
  return nlohmann::json{
      {"accountId", 9'007'199'254'740'993LL},
      {"displayName", ""},
      {"gameName", "Brisvane Tester"},
      {"tagLine", "EUW"},
      {"internalName", ""},
      {"nameChangeFlag", false},
      {"percentCompleteForNextLevel", 42},
      {"privacy", "PUBLIC"},
      {"profileIconId", 4568},
      {"puuid", "2f1c9a4e-8b7d-4c3e-9a61-5d0e7b3f4a12"},
      {"rerollPoints",
       {{"currentPoints", 250},
        {"maxRolls", 2},
        {"numberOfRolls", 0},
        {"pointsCostToRoll", 250},
        {"pointsToReroll", 0}}},
      {"summonerId", 9'007'199'254'740'995LL},
      {"summonerLevel", 187},
      {"unnamed", false},
      {"xpSinceLastLevel", 1234},
      {"xpUntilNextLevel", 2880},
  };
}

}  // namespace brisvane::lcusim
