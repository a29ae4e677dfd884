#pragma once

// Turns emit(event, payload) into the event message {"event": ..., "payload": ...} and hands it
// to every listener, on the emitting thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/bridge/bridge.hpp"
#include "util/event_sink.hpp"

namespace brisvane::shell {

class EventHub final : public util::EventSink {
 public:
  std::uint64_t add_listener(Bridge::Listener listener);
  // After this returns the listener is not called again, except by an emit already under way.
  void remove_listener(std::uint64_t id);

 protected:
  void do_emit(std::string_view event, const util::OrderedJson& payload) noexcept override;

 private:
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::shared_ptr<const Bridge::Listener>> listeners_;
};

}  // namespace brisvane::shell
