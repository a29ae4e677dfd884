#pragma once

// Callbacks to run after a change, each for as long as its handle is kept, so that a wait on
// something else (an announcement of the client) can end at that change too.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brisvane::engine {

class Watchers {
 public:
  using Handle = std::shared_ptr<const std::function<void()>>;

  [[nodiscard]] Handle add(std::function<void()> on_change) const {
    auto handle = std::make_shared<const std::function<void()>>(std::move(on_change));
    std::lock_guard lock(mutex_);
    std::erase_if(watchers_, [](const auto& w) { return w.expired(); });
    watchers_.push_back(handle);
    return handle;
  }

  // Calls every watcher whose handle is still kept, outside the lock: a watcher may take locks
  // of its own.
  void notify() const {
    std::vector<Handle> live;
    {
      std::lock_guard lock(mutex_);
      for (const auto& w : watchers_) {
        if (auto handle = w.lock()) live.push_back(std::move(handle));
      }
    }
    for (const auto& w : live) (*w)();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::weak_ptr<const std::function<void()>>> watchers_;
};

}  // namespace brisvane::engine
