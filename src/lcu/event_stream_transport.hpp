#pragma once

// The part of the client's event stream that differs per system: one connection, from the TCP
// connect to the last message. The stream (event_stream.cpp) owns everything else: which client
// to follow, the retry back-off, routing and the listener. One file per backend, chosen in CMake:
// event_stream_beast.cpp (Boost.Beast over OpenSSL) and event_stream_winhttp.cpp (WinHTTP).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lcu/event_stream.hpp"

namespace brisvane::lcu::detail {

// The WAMP 1.0 subscription to every resource of the client, sent once the upgrade is done.
inline constexpr std::string_view kSubscribeAll = R"([5,"OnJsonApiEvent"])";
// The stream is reached on the client's own HTTPS port, on loopback only.
inline constexpr const char* kLoopback = "127.0.0.1";

struct ConnectionCallbacks {
  // Once, when the subscribe frame has been sent.
  std::function<void()> subscribed;
  // Every whole message (fragments already joined), in order.
  std::function<void(std::string_view)> message;
};

class StreamTransport {
 public:
  virtual ~StreamTransport() = default;

  // Connects to the client at `at` on loopback, checks its certificate against the pinned root
  // and its name against 127.0.0.1, upgrades with Basic authorisation, subscribes, then hands
  // over each message until the connection fails, closes, a message exceeds
  // `options.max_message_bytes`, or cancel() is called. Returns true when it got as far as the
  // subscription. Runs on the stream's thread; one connection at a time.
  virtual bool connect_and_read(const LcuCredentials& at, const ConnectionCallbacks& callbacks) = 0;

  // Called by the stream, under its own lock, before each connect_and_read: a cancel() from now
  // on ends that one.
  virtual void arm() = 0;
  // From any thread: ends the armed or running connect_and_read soon (at once when it has not
  // begun), whatever it is waiting for.
  virtual void cancel() = 0;
};

// This build's transport, trusting only `root_certificate_pem`.
std::unique_ptr<StreamTransport> make_stream_transport(const std::string& root_certificate_pem,
                                                       const EventStreamOptions& options);

}  // namespace brisvane::lcu::detail
