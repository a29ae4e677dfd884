#pragma once

// A scenario: the queue, the teams and what every bot does in champion select and when, and how
// long each step of the game flow lasts. Loaded from JSON (see README.md for the format).

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace brisvane::lcusim {

using Json = nlohmann::json;
using Ms = std::chrono::milliseconds;

enum class DraftKind { draft, blind };

// One member of a team. For the local player only `cell` and `position` are used.
struct MemberPlan {
  int cell = 0;
  std::string position;   // top, jungle, middle, bottom, utility; empty in blind queues
  std::int64_t ban = 0;   // 0: skips the ban
  Ms ban_delay{0};        // after the ban turn starts
  std::int64_t pick = 0;  // 0 or unavailable: the first free champion
  Ms pick_delay{0};       // after the member's pick turn starts
};

// Already multiplied by the scenario's time scale.
struct PhaseDurations {
  Ms ready_check_delay{3000};  // matchmaking until the ready check pops
  Ms ready_check{10000};       // unanswered ready check until it lapses
  // The player clicks Accept in the client by hand this long after the ready check pops, unless
  // it was answered already; absent: the player never does.
  std::optional<Ms> player_accepts;
  Ms accept_to_champ_select{1000};
  Ms planning{8000};
  Ms ban_turn{15000};
  Ms ban_reveal{3000};
  Ms pick_turn{15000};
  Ms finalization{8000};
  Ms game_start{3000};
  Ms game{15000};
  Ms dodge_penalty{300000};  // the queue penalty a dodge gives
};

struct Scenario {
  std::string name;
  std::int64_t queue_id = 420;
  DraftKind kind = DraftKind::draft;
  int local_cell = 0;                  // 0-4 blue side, 5-9 red side
  std::vector<MemberPlan> my_team;     // includes the local player's cell
  std::vector<MemberPlan> their_team;  // unused in blind queues, where the enemy is hidden
  PhaseDurations durations;
  std::optional<std::set<std::int64_t>> owned_champions;  // absent: every champion is owned
  std::string start_phase = "Lobby";                      // "Lobby" or "None"
  // When the player's pick turn runs out with a hover, the client locks the hover; false: the
  // player dodges all the same.
  bool hover_locks_at_turn_end = true;
};

// Absent fields take the defaults above; a malformed document gives a message naming the field.
util::Result<Scenario, std::string> parse_scenario(const Json& document);

inline bool is_red_side(int cell) {
  return cell >= 5;
}

}  // namespace brisvane::lcusim
