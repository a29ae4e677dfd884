#pragma once

// When to reload the page after its web process died. A page that kills its process soon after
// loading (a crash on start, memory used up at once) would otherwise be reloaded in a tight
// loop, each round costing a new web process; such a page waits longer each time, while a page
// that ran for a good while before dying comes back at once.

#include <chrono>
#include <optional>

namespace brisvane::shell {

class ReloadBackoff {
 public:
  using Clock = std::chrono::steady_clock;

  // A page that lived at least this long was not dying at start.
  static constexpr std::chrono::seconds kSettled{30};
  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kLongestWait{60000};

  // The web process died at `now`: how long to wait before reloading. Counts as the next load.
  std::chrono::milliseconds died(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_load_;
  std::chrono::milliseconds last_wait_{0};
};

}  // namespace brisvane::shell
