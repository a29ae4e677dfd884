#pragma once

// The match history list as the client serves it for one player: newest game first, each game
// carrying only that player's participant identity and participant, as the client's list does.

#include <cstdint>
#include <nlohmann/json.hpp>

namespace brisvane::lcusim {

// Twenty games on eight champions for `summoner` (its puuid, names and ids), the newest a little
// before `now_epoch_ms`. The same puuid always gets the same games apart from their times.
nlohmann::json generate_match_history(const nlohmann::json& summoner, std::int64_t now_epoch_ms);

// The page begIndex..endIndex (both included) of a history document; a document without a
// `games`.`games` array comes back as it is.
nlohmann::json match_history_page(const nlohmann::json& history, std::int64_t begin,
                                  std::int64_t end);

}  // namespace brisvane::lcusim
