#include "engine/turn_clock.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brisvane::engine {

namespace {

class SystemTurnClock final : public TurnClock {
 protected:
  std::int64_t do_now_ms() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  bool do_wait(const RunFlag& running, std::chrono::milliseconds duration) override {
    return running.sleep_while_set(duration);
  }
};

// Milliseconds as the client writes them: an integer, though a fraction is read too.
std::optional<std::int64_t> milliseconds_field(const util::Json* timer, std::string_view key) {
  const util::Json* value = util::field(timer, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  if (const auto whole = util::read_int(value)) return whole;
  const double ms = value->get<double>();
  if (!std::isfinite(ms) || std::fabs(ms) > 1e15) return std::nullopt;
  return static_cast<std::int64_t>(ms);
}

}  // namespace

TurnClock& system_turn_clock() {
  static SystemTurnClock clock;
  return clock;
}

std::optional<std::int64_t> turn_end_ms(const util::Json& session, std::int64_t now_ms) {
  const util::Json* timer = util::field(session, "timer");
  if (timer == nullptr || !timer->is_object() || util::true_field(*timer, "isInfinite")) {
    return std::nullopt;
  }
  const auto left = milliseconds_field(timer, "adjustedTimeLeftInPhase");
  if (!left) return std::nullopt;
  const std::int64_t time_left = std::max<std::int64_t>(0, *left);
  const std::int64_t latest = now_ms + time_left;
  const auto taken_at = milliseconds_field(timer, "internalNowInEpochMs");
  if (!taken_at || *taken_at <= 0) return latest;
  return std::min(latest, *taken_at + time_left);
}

}  // namespace brisvane::engine
