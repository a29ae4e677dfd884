#pragma once

// The run's progress as "auto-status" events: {running, message, phase}.

#include <string_view>

#include "util/event_sink.hpp"

namespace brisvane::engine {

inline constexpr std::string_view kStatusEvent = "auto-status";

// The payload with its members in the order running, message, phase.
nlohmann::ordered_json status_payload(bool running, std::string_view message,
                                      std::string_view phase);

class StatusReporter {
 public:
  explicit StatusReporter(util::EventSink& events) : events_(events) {}

  // A status of the run under way (running true).
  void emit(std::string_view message, std::string_view phase);
  // The last status of a run: "Stopped.", running false, phase "idle".
  void stopped();

 private:
  util::EventSink& events_;
};

}  // namespace brisvane::engine
