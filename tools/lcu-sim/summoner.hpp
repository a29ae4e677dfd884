#pragma once

#include <nlohmann/json.hpp>

namespace brisvane::lcusim {

// The signed-in player the simulator reports until a test says otherwise. Its summoner and
// account ids are above 2^53 on purpose: a reader that goes through doubles gets them wrong.
nlohmann::json default_summoner();

}  // namespace brisvane::lcusim
