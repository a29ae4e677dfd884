#pragma once

#include <nlohmann/json.hpp>

namespace brisvane::lcusim {

// The signed-in player the simulator reports until a test says otherwise. Its summoner and
// account ids are above 2^53 on purpose: a reader that goes through doubles gets them wrong.
nlohmann::json default_summoner();

// Another account signed in: the default summoner with the fields of `account` put over it.
// Summoner and account ids the account does not give are made from its puuid, above 2^53 too.
nlohmann::json account_summoner(const nlohmann::json& account);

// GET /riotclient/region-locale of a client on Europe West in British English.
nlohmann::json default_region_locale();

}  // namespace brisvane::lcusim
