#pragma once

// A shared on/off flag that long-lived tasks (the automation run, the accept loop) poll, with a
// sleep that ends as soon as the flag is cleared, so a stop is seen at once rather than after a
// 9-second wait.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brisvane::engine {

class RunFlag {
 public:
  bool is_set() const noexcept { return value_.load(); }

  void set(bool value) {
    std::vector<std::shared_ptr<const std::function<void()>>> watchers;
    {
      std::lock_guard lock(mutex_);
      value_.store(value);
      for (const auto& w : watchers_) {
        if (auto live = w.lock()) watchers.push_back(std::move(live));
      }
    }
    changed_.notify_all();
    for (const auto& w : watchers) (*w)();
  }

  // Calls `on_change` after every set() for as long as the returned handle is kept, so a wait on
  // something else (an announcement) can end at a stop too.
  [[nodiscard]] std::shared_ptr<const std::function<void()>> watch(
      std::function<void()> on_change) const {
    auto handle = std::make_shared<const std::function<void()>>(std::move(on_change));
    std::lock_guard lock(mutex_);
    std::erase_if(watchers_, [](const auto& w) { return w.expired(); });
    watchers_.push_back(handle);
    return handle;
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
  mutable std::vector<std::weak_ptr<const std::function<void()>>> watchers_;
};

}  // namespace brisvane::engine
