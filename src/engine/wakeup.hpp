#pragma once

// Ends the automation's waits early when the client announces a change. Announcements coalesce:
// however many arrive, the next wait ends at once, and only once. One that arrives while no wait
// is under way (mid-cycle) is kept for the next wait, so it is never lost.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace brisvane::engine {

class Wakeup {
 public:
  // Any thread; also used to end a wait for a stop.
  void announce() {
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
    }
    changed_.notify_all();
  }

  // Waits up to `limit`, or until an announcement not yet consumed, or until `stopped()` (checked
  // whenever the wait wakes: whoever makes it true must announce). Consumes the announcement.
  // Returns true when it ended early.
  bool wait(std::chrono::milliseconds limit, const std::function<bool()>& stopped) {
    std::unique_lock lock(mutex_);
    const bool early = changed_.wait_for(lock, limit, [&] { return pending_ || stopped(); });
    pending_ = false;
    return early;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
};

}  // namespace brisvane::engine
