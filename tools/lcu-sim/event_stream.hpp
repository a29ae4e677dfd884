#pragma once

// The client's event stream: WAMP 1.0 over a WebSocket on the HTTPS port. A subscriber gets an
// empty frame after each subscribe, then [8, topic, {data, eventType, uri}] for every change of
// the game-flow phase, the ready check and the champion-select session (Create, Update, Delete
// with null data), the whole session again several times a second while champion select runs
// (its timer moves), and events of other resources, as the real client floods its stream.
// Withheld, the stream accepts subscribers and sends them nothing.

#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "state.hpp"

namespace brisvane::lcusim {

class EventHub {
 public:
  // Serves one upgraded connection on the calling thread until it closes or `stop_all` runs.
  // The 101 answer has not been sent yet; `key` is Sec-WebSocket-Key, `wamp` whether the wamp
  // subprotocol was asked for.
  void serve(SSL* ssl, const std::string& key, bool wamp);

  // Compares the three watched resources with what subscribers were last told and announces each
  // change. Called with the state's lock held, after every request and every scenario step.
  void check(const State& state, Clock::time_point now);
  // The timer's re-sends of the session and the other resources' noise. Lock held as for check.
  void tick(const State& state, Clock::time_point now);
  // An event of any resource, as the client would send it; null data is sent as null.
  void publish(const std::string& uri, const std::string& event_type, const Json& data);

  // Every change check() found, withheld or not, as {"t_us", "uri", "eventType"} on the request
  // log's clock (the last 10,000): when the client announced it, or would have.
  Json announced() const;
  void clear_announced();
  // The clock of those times; set once, before any request.
  void set_epoch(Clock::time_point epoch) { epoch_ = epoch; }

  void set_withheld(bool withheld);
  bool withheld() const;
  int subscribers() const;
  // Closes every connection, as a client that goes away does.
  void stop_all();

 private:
  struct Connection;
  void send_event(const std::string& uri, const std::string& event_type, const Json* data);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Connection>> connections_;
  bool withheld_ = false;

  // What subscribers were told last; absent: the resource did not exist.
  std::optional<std::string> phase_;
  std::optional<std::string> ready_check_;
  std::optional<std::string> session_;
  std::optional<Json> session_document_;
  Clock::time_point last_resend_{};
  Clock::time_point epoch_ = Clock::now();
  std::vector<Json> announced_;  // guarded by mutex_
};

}  // namespace brisvane::lcusim
