#include "engine/status_reporter.hpp"

#include <string>

namespace brisvane::engine {

nlohmann::ordered_json status_payload(bool running, std::string_view message,
                                      std::string_view phase) {
  nlohmann::ordered_json payload;
  payload["running"] = running;
  payload["message"] = std::string(message);
  payload["phase"] = std::string(phase);
  return payload;
}

void StatusReporter::emit(std::string_view message, std::string_view phase) {
  events_.emit(kStatusEvent, status_payload(true, message, phase));
}

void StatusReporter::stopped() {
  events_.emit(kStatusEvent, status_payload(false, "Stopped.", "idle"));
}

}  // namespace brisvane::engine
