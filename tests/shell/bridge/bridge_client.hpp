#pragma once

// Sends one message through a Bridge and waits (bounded) for its answer.

#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "shell/bridge/bridge.hpp"

namespace brisvane::shell::testing {

inline std::string call_raw(Bridge& bridge, const std::string& message,
                            std::chrono::seconds timeout = std::chrono::seconds(20)) {
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  bridge.handle(message, [answer](std::string text) { answer->set_value(std::move(text)); });
  if (future.wait_for(timeout) != std::future_status::ready) {
    throw std::runtime_error("no answer to " + message);
  }
  return future.get();
}

inline nlohmann::json call(Bridge& bridge, const nlohmann::json& message) {
  return nlohmann::json::parse(call_raw(bridge, message.dump()));
}

inline nlohmann::json command(Bridge& bridge, const std::string& name,
                              nlohmann::json args = nlohmann::json::object(), int id = 1) {
  return call(bridge, {{"id", id}, {"kind", "command"}, {"name", name}, {"args", args}});
}

inline nlohmann::json shell_op(Bridge& bridge, const std::string& name,
                               nlohmann::json args = nlohmann::json::object(), int id = 1) {
  return call(bridge, {{"id", id}, {"kind", "shell"}, {"name", name}, {"args", args}});
}

}  // namespace brisvane::shell::testing
