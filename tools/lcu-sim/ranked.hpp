#pragma once

#include <nlohmann/json.hpp>

namespace brisvane::lcusim {

// The ranked standing the client reports by default: solo queue ranked (Gold II), flex unranked
// in the empty-tier form, TFT unranked in the "NONE" form, and the top-level fields the client
// carries besides `queues` (`queueMap`, `highestRankedEntry`, season fields).
nlohmann::json default_ranked_stats();

}  // namespace brisvane::lcusim
