#pragma once

// The clock a champion-select turn is measured on, and where a turn ends.
//
// The session's timer is a snapshot: `adjustedTimeLeftInPhase` (ms) was the time left at
// `internalNowInEpochMs`, a reading of the system clock the client shares with us on the same
// machine, and reads return the same snapshot until the client updates it. So the turn ends at
// `internalNowInEpochMs + adjustedTimeLeftInPhase` on the system clock, and a steady clock would
// not do.

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/run_flag.hpp"
#include "util/json_read.hpp"

namespace brisvane::engine {

class TurnClock {
 public:
  virtual ~TurnClock() = default;

  // The system clock in epoch milliseconds.
  std::int64_t now_ms() { return do_now_ms(); }
  // Waits `duration` or until `running` is cleared; answers whether it is still set.
  bool wait(const RunFlag& running, std::chrono::milliseconds duration) {
    if (duration.count() <= 0) return running.is_set();
    return do_wait(running, duration);
  }

 protected:
  virtual std::int64_t do_now_ms() = 0;
  virtual bool do_wait(const RunFlag& running, std::chrono::milliseconds duration) = 0;
};

// The real clock: the system clock, and waits on the flag.
TurnClock& system_turn_clock();

// How long before a turn's end the pick lock goes out at the latest, cutting a lock delay short.
// Measured against the simulator on a busy machine (a parallel build running, load about 12): an
// action PATCH on the kept-alive connection took 0.3 ms at the median, 0.5 ms at p99 and 7 ms at
// its slowest in 300, and the engine wakes for the lock at the exact moment, with one session
// read before it. The client then has to carry the lock to the game's servers over the player's
// internet connection, which takes up to a few hundred milliseconds on a poor line, and its timer
// snapshot can lag the servers' end by as much. Two seconds covers all of it several times over,
// and a machine stalled longer than that would miss any margin a player would accept.
inline constexpr std::int64_t kLockSafetyMarginMs = 2'000;

// The end of the turn `session`'s timer describes, in epoch ms: never later than
// `adjustedTimeLeftInPhase` from `now_ms`, whatever `internalNowInEpochMs` says (a clock step).
// Absent when the timer gives no end: no timer, an infinite one, or no time left as a number.
std::optional<std::int64_t> turn_end_ms(const util::Json& session, std::int64_t now_ms);

}  // namespace brisvane::engine
