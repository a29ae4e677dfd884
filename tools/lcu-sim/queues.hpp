#pragma once

#include <nlohmann/json.hpp>

namespace brisvane::lcusim {

// The queue list as GET /lol-game-queues/v1/queues answers it: availability in
// `queueAvailability` ("Available", "PlatformDisabled"), no `isAvailable`/`available` booleans.
// Normal blind (430) is switched off, as it is on live platforms.
nlohmann::json default_game_queues();

}  // namespace brisvane::lcusim
