#pragma once

// The remaining queue lockout after a dodge or another queue penalty. The client reports
// penalties in several shapes (matchmaking errors with a time field, lobby restrictions,
// notification texts with "4:30" or "5m"), so the answers are walked as a whole and the longest
// remaining time found in a penalty context wins.

#include <cstdint>
#include <string>
#include <string_view>

#include "lcu/lcu_connector.hpp"
#include "lcu/player_rules.hpp"
#include "util/json_read.hpp"
#include "util/result.hpp"

namespace brisvane::lcu {

inline constexpr const char* kDefaultPenaltyReason = "Queue dodge lockout";

struct PenaltyAccumulator {
  std::uint64_t best = 0;   // seconds
  std::uint64_t total = 0;  // seconds
  std::string reason;
};

// Whether a text mentions a queue penalty ("penalty", "lockout", "dodge", ...), in any case.
bool is_penalty_text(std::string_view text);

// Seconds from a JSON number: integers above 0 as they are, fractions above 0 rounded up, anything
// else 0. Values of 86401 and more are milliseconds.
std::uint64_t normalise_seconds(const util::Json* value);

// The seconds a penalty text names, as "4:30" (clock) or "5m" (minutes); 0 when it names none.
std::uint64_t text_seconds(std::string_view text);

// Walks one answer into the accumulator. `in_context` is true below a value that mentions a
// penalty. A string field that says there is nothing ("None", empty) mentions nothing, and a
// ready check's `timer` (the seconds since it began) is no penalty time.
void walk_penalty(const util::Json& value, bool in_context, PenaltyAccumulator& accumulator);

// {active, connected: true, seconds, totalSeconds, reason} from a finished walk.
OrderedJson penalty_answer(const PenaltyAccumulator& accumulator);

// The command: {active: false, connected: false} when no client runs; never fails.
util::Result<OrderedJson, std::string> get_dodge_penalty(const LcuConnector& connector);

}  // namespace brisvane::lcu
