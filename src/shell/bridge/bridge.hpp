#pragma once

// The command bridge: the one channel between the page and the native side. Transports (the
// WebKit message handler, serve mode's HTTP + Server-Sent Events) hand it page -> native messages
// as JSON text and deliver its answers and events to the page.
//
//   page -> native: {"id": 7, "kind": "command" | "shell", "name": "...", "args": {...}}
//   answer:         {"id": 7, "ok": true, "value": ...} or {"id": 7, "ok": false, "error": "..."}
//   event:          {"event": "auto-status", "payload": {...}}

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "util/event_sink.hpp"

namespace brisvane::shell {

class Bridge {
 public:
  virtual ~Bridge() = default;

  // Handles one message. `reply` receives the answer message (JSON text) exactly once, possibly on
  // another thread and after this call returned; commands may answer in any order. A malformed
  // message is answered with an error ("id": null when none could be read), never a crash.
  using Reply = std::function<void(std::string answer_message)>;
  virtual void handle(std::string_view message, Reply reply) = 0;

  // Every event message (JSON text) goes to every listener, on the emitting thread. Listeners
  // must return quickly (post to their own loop). Remove with the returned id.
  using Listener = std::function<void(const std::string& event_message)>;
  virtual std::uint64_t add_listener(Listener listener) = 0;
  virtual void remove_listener(std::uint64_t id) = 0;

  // The sink that features emit through; it reaches every listener.
  virtual util::EventSink& events() = 0;
};

}  // namespace brisvane::shell
