#pragma once

// One champion-select action as the League client sends it in a session's `actions` groups.

#include <cstdint>
#include <nlohmann/json.hpp>

namespace brisvane::engine::testing {

inline nlohmann::json action(std::int64_t id, std::int64_t actor, const char* type,
                             bool in_progress, bool completed = false, std::int64_t champion = 0) {
  return {{"id", id},
          {"actorCellId", actor},
          {"type", type},
          {"isInProgress", in_progress},
          {"completed", completed},
          {"championId", champion},
          {"isAllyAction", actor < 5}};
}

}  // namespace brisvane::engine::testing
