#pragma once

// An EventSink that keeps every event it is given, readable while a download emits from its own
// thread.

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

 protected:
  void do_emit(std::string_view event, const util::OrderedJson& payload) noexcept override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), payload});
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace brisvane::champions::testing
