#pragma once

// Phases in which the engine has nothing to do until the client moves on: the search runs, the
// game loads and is played, the stats come in. With the client's event stream live, a loop waits
// there on the client's announcements and reads the client only once in a while, in case an
// announcement went astray; polling at the usual cadence would ask the client many times a
// second while the player plays.

#include <chrono>
#include <string_view>

namespace brisvane::engine {

// The longest wait in such a phase: one read of the client at least this often.
inline constexpr std::chrono::milliseconds kSafetyRead{5'000};

inline bool is_quiet_phase(std::string_view phase) {
  return phase == "Matchmaking" || phase == "GameStart" || phase == "InProgress" ||
         phase == "WaitingForStats" || phase == "PreEndOfGame" || phase == "EndOfGame";
}

}  // namespace brisvane::engine
