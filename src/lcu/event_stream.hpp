#pragma once

// The League client's event stream: WAMP 1.0 over a WebSocket on the HTTPS port
// (wss://127.0.0.1:<port>/), the same Basic authorisation, and the same pinned root and name
// check as the HTTPS connection. Subscribes to the whole stream and routes events by their uri;
// tells its listener `Watched::connection` on every subscription and on every loss of one;
// reconnects with a back-off while the client is away.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
// Included before any Boost header by the implementation: this Boost's coroutine support uses
// std::exchange without including <utility> itself.
#include <utility>

#include "lcu/event_source.hpp"

namespace brisvane::lcu {

struct EventStreamOptions {
  // The client re-sends the whole champion-select session several times a second and other
  // resources carry large documents; a frame larger than this ends the connection.
  std::size_t max_message_bytes = 32 * 1024 * 1024;
  // Connect, TLS and upgrade must be done within this.
  std::chrono::milliseconds handshake_timeout{5'000};
  // After a close or a failed attempt: first wait, doubled up to the last.
  std::chrono::milliseconds first_retry{1'000};
  std::chrono::milliseconds last_retry{15'000};
};

// One event frame of a watched resource.
struct RoutedEvent {
  Watched what;
  // For a resource whose clocks tick (the search, the ready check): its data with every clock
  // left out (numbers under a name that says time, such as "timer" or "timeInQueue"), so that a
  // tick can be told from a change. Absent for the others, which change whenever they are sent.
  std::optional<std::string> settled;

  bool operator==(const RoutedEvent&) const = default;
};

// Which watched resource an event frame announces; absent for every other frame (the empty
// frame after a subscribe, other opcodes, other resources, text that is not JSON). Frames that
// name none of the watched resources are dropped before they are parsed.
std::optional<RoutedEvent> route_event(std::string_view frame);

class ClientEventStream final : public EventSource {
 public:
  ClientEventStream(std::string root_certificate_pem, Listener listener,
                    EventStreamOptions options = {});
  ~ClientEventStream() override;
  ClientEventStream(const ClientEventStream&) = delete;
  ClientEventStream& operator=(const ClientEventStream&) = delete;

  // Subscriptions made so far, over every connection; for tests and diagnostics.
  int subscriptions() const;

 protected:
  void do_follow(const LcuCredentials& credentials) override;
  bool is_live() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisvane::lcu
