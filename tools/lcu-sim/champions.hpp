#pragma once

// The champion catalogue the simulator serves as champion-summary.json and uses to pick for bots.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace brisvane::lcusim {

struct Champion {
  std::int64_t id;
  std::string_view name;
  std::string_view alias;
};

// Real champions with their real ids, ordered by id, without the "None" entry.
const std::vector<Champion>& playable_champions();

// The summary document as the client serves it: the id -1 "None" entry first, then every
// champion, then a few entries whose names repeat others' (the real list has such leftovers).
nlohmann::json champion_summary();

}  // namespace brisvane::lcusim
