#include "shell/bridge/event_hub.hpp"

#include <nlohmann/json.hpp>
#include <vector>

namespace brisvane::shell {

std::uint64_t EventHub::add_listener(Bridge::Listener listener) {
  std::lock_guard lock(mutex_);
  const auto id = next_id_++;
  listeners_.emplace(id, std::make_shared<const Bridge::Listener>(std::move(listener)));
  return id;
}

void EventHub::remove_listener(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void EventHub::do_emit(std::string_view event, const util::OrderedJson& payload) noexcept {
  std::string message;
  try {
    nlohmann::ordered_json envelope;
    envelope["event"] = std::string(event);
    envelope["payload"] = payload;
    message = envelope.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (...) {
    return;
  }
  // Listeners are called without the lock, so one may add or remove listeners itself.
  std::vector<std::shared_ptr<const Bridge::Listener>> targets;
  {
    std::lock_guard lock(mutex_);
    targets.reserve(listeners_.size());
    for (const auto& [id, listener] : listeners_) targets.push_back(listener);
  }
  for (const auto& listener : targets) {
    try {
      (*listener)(message);
    } catch (...) {
      // One failing transport must not keep the event from the others.
    }
  }
}

}  // namespace brisvane::shell
