#pragma once

// A shared on/off flag that long-lived tasks (the automation run, the accept loop) poll, with a
// sleep that ends as soon as the flag is cleared, so a stop is seen at once rather than after a
// 9-second wait.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "engine/watchers.hpp"

namespace brisvane::engine {

class RunFlag {
 public:
  bool is_set() const noexcept { return value_.load(); }

  void set(bool value) {
    {
      std::lock_guard lock(mutex_);
      value_.store(value);
    }
    changed_.notify_all();
    watchers_.notify();
  }

  // Calls `on_change` after every set() for as long as the returned handle is kept, so a wait on
  // something else (an announcement) can end at a stop too.
  [[nodiscard]] Watchers::Handle watch(std::function<void()> on_change) const {
    return watchers_.add(std::move(on_change));
  }

  // Sleeps for `duration`, or less if the flag is cleared meanwhile. Returns whether it is still
  // set.
  bool sleep_while_set(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, duration, [this] { return !value_.load(); });
    return value_.load();
  }

 private:
  std::atomic<bool> value_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Watchers watchers_;
};

}  // namespace brisvane::engine
