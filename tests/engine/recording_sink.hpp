#pragma once

// An EventSink that keeps every "auto-status" it is given, safe to read while a run emits from its
// own thread, with bounded waits for a status to arrive.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "util/event_sink.hpp"

namespace brisvane::engine::testing {

struct Status {
  bool running = false;
  std::string message;
  std::string phase;
};

class RecordingSink final : public util::EventSink {
 public:
  std::vector<Status> statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const Status& s : statuses()) out.push_back(s.message);
    return out;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return statuses_.size();
  }
  // Index of the first status from `from` on that satisfies `match`, or -1 after `timeout`.
  long wait_for(const std::function<bool(const Status&)>& match, std::size_t from = 0,
                std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    std::unique_lock lock(mutex_);
    long found = -1;
    changed_.wait_for(lock, timeout, [&] {
      for (std::size_t i = from; i < statuses_.size(); ++i) {
        if (match(statuses_[i])) {
          found = static_cast<long>(i);
          return true;
        }
      }
      return false;
    });
    return found;
  }
  long wait_for_message(const std::string& message, std::size_t from = 0,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    return wait_for([&](const Status& s) { return s.message == message; }, from, timeout);
  }
  long wait_for_prefix(const std::string& prefix, std::size_t from = 0,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    return wait_for([&](const Status& s) { return s.message.starts_with(prefix); }, from, timeout);
  }
  // Serialised payloads, to check the event's shape.
  std::vector<std::string> raw() const {
    std::lock_guard lock(mutex_);
    return raw_;
  }

 protected:
  void do_emit(std::string_view event, const util::OrderedJson& payload) noexcept override {
    std::lock_guard lock(mutex_);
    if (event != "auto-status") return;
    raw_.push_back(payload.dump());
    statuses_.push_back({payload.value("running", false), payload.value("message", ""),
                         payload.value("phase", "")});
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Status> statuses_;
  std::vector<std::string> raw_;
};

}  // namespace brisvane::engine::testing
