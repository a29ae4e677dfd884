#pragma once

// Listens to a Bridge and keeps every event message, with bounded waits for one to arrive.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "shell/bridge/bridge.hpp"

namespace brisvane::shell::testing {

class EventRecorder {
 public:
  // The listener holds the events by a shared reference: an emit already under way when the
  // recorder goes may still call it after remove_listener has returned.
  explicit EventRecorder(Bridge& bridge) : bridge_(bridge) {
    id_ = bridge_.add_listener([shared = shared_](const std::string& message) {
      std::lock_guard lock(shared->mutex);
      shared->events.push_back(nlohmann::json::parse(message));
      shared->changed.notify_all();
    });
  }
  ~EventRecorder() { bridge_.remove_listener(id_); }

  std::vector<nlohmann::json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The `message` of every auto-status so far.
  std::vector<std::string> statuses() const {
    std::vector<std::string> out;
    for (const auto& e : events()) {
      if (e["event"] == "auto-status") out.push_back(e["payload"]["message"]);
    }
    return out;
  }
  // Forgets the events so far, so a test can go round again.
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  std::size_t count(const std::string& event) const {
    std::size_t n = 0;
    for (const auto& e : events()) n += e["event"] == event ? 1 : 0;
    return n;
  }
  // True once `done` holds for the events so far; false after `timeout`. `done` runs without the
  // lock (it reads the events itself), so an event that arrives meanwhile is noticed by its count
  // rather than by a notification the wait could miss.
  bool wait(const std::function<bool(const EventRecorder&)>& done,
            std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
      const std::size_t seen = events_.size();
      lock.unlock();
      const bool met = done(*this);
      lock.lock();
      if (met) return true;
      if (!changed_.wait_until(lock, deadline, [&] { return events_.size() != seen; })) {
        return false;
      }
    }
  }
  bool wait_for_status(const std::string& message, std::size_t occurrences = 1) const {
    return wait([&](const EventRecorder& r) {
      std::size_t n = 0;
      for (const auto& s : r.statuses()) n += s == message ? 1 : 0;
      return n >= occurrences;
    });
  }
  bool wait_for_count(const std::string& event, std::size_t occurrences) const {
    return wait([&](const EventRecorder& r) { return r.count(event) >= occurrences; });
  }

 private:
  Bridge& bridge_;
  std::uint64_t id_ = 0;
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<nlohmann::json> events;
  };
  const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::mutex& mutex_ = shared_->mutex;
  std::condition_variable& changed_ = shared_->changed;
  std::vector<nlohmann::json>& events_ = shared_->events;
};

}  // namespace brisvane::shell::testing
