#pragma once

// An EventSink that keeps every event it is given, readable while a download emits from its own
// thread.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "util/event_sink.hpp"

namespace brisvane::champions::testing {

struct Event {
  std::string name;
  util::Json payload;
};

class RecordingSink final : public util::EventSink {
 public:
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Runs `react` on the emitting thread after each event is kept, before emit returns, so a
  // test can change the world at an exact point of a download. Set it before any emit.
  void on_event(std::function<void(const Event&)> react) { react_ = std::move(react); }

 protected:
  void do_emit(std::string_view event, const util::OrderedJson& payload) noexcept override {
    Event kept{std::string(event), payload};
    {
      std::lock_guard lock(mutex_);
      events_.push_back(kept);
    }
    if (react_) react_(kept);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::function<void(const Event&)> react_;
};

}  // namespace brisvane::champions::testing
