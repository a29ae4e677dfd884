#pragma once

// A queue penalty as the client shows it: an entry in the matchmaking search's `errors`, the
// lobby's `restrictions` and, for low-priority queue penalties, `lowPriorityData`. The remaining
// time counts down on the simulator's clock; once it reaches zero the penalty is gone everywhere.
// Every function here is called with the state's lock held.

#include <optional>
#include <string>

#include "state.hpp"

namespace brisvane::lcusim {

// A penalty of `seconds` (above 0) starting now; `message` empty takes the client's usual text.
Penalty make_penalty(State& state, std::string type, double seconds, std::string message,
                     Clock::time_point now);

// Seconds left, fractional; absent without a penalty or once it has run out.
std::optional<double> penalty_remaining(const State& state, Clock::time_point now);

// The search's `errors` entries: one while the penalty runs, none otherwise.
Json penalty_errors(const State& state, Clock::time_point now);

// The search's `lowPriorityData`, filled only while a LEAVER_BUSTED penalty runs.
Json low_priority_data(const State& state, Clock::time_point now);

// The lobby's `restrictions`: one entry while the penalty runs.
Json lobby_restrictions(const State& state, Clock::time_point now);

}  // namespace brisvane::lcusim
