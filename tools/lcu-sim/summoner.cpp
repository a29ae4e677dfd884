/*
 * Builds the documents the simulator answers with for the signed-in player and the region. An
 * account switch starts from the default summoner, derives ids from the puuid, then lays the given
 * fields on top.
 */
#include "summoner.hpp"

#include <cstdint>
#include <string>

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

nlohmann::json account_summoner(const nlohmann::json& account) {
  nlohmann::json summoner = default_summoner();
  // Hashes the puuid byte by byte with 64-bit wraparound, so one puuid yields the same ids in
  // every run.
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : account.value("puuid", std::string())) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  // Adding an even number to an odd start keeps both ids odd, and a double cannot hold an odd
  // integer above 2^53.
  const std::int64_t base =
      9'007'199'254'740'993LL + static_cast<std::int64_t>(h % 1'000'000'000ULL) * 2;
  summoner["accountId"] = base;
  summoner["summonerId"] = base + 2;
  // Comes last so that ids given in `account` win over the derived ones. A nested object such as
  // rerollPoints is replaced whole, not merged.
  summoner.update(account);
  return summoner;
}

nlohmann::json default_region_locale() {
  return nlohmann::json{
      {"locale", "en_GB"}, {"region", "EUW"}, {"webLanguage", "en"}, {"webRegion", "euw"}};
}

}  // namespace brisvane::lcusim
