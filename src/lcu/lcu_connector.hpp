#pragma once

// Finds the running League client and builds connections to it. Holds what every caller needs for
// that (where command lines come from, the client's root certificate, the time limits), so the
// engine, the accept loop and the commands discover and connect the same way and tests can hand
// in a fixed command-line source.

#include <memory>
#include <optional>
#include <string>

#include "lcu/credentials.hpp"
#include "lcu/event_source.hpp"
#include "lcu/lcu_client.hpp"
#include "platform/process_command_lines.hpp"

namespace brisvane::lcu {

class LcuConnector {
 public:
  // `events` builds the client's event stream; empty: there is none and users poll.
  LcuConnector(std::shared_ptr<const platform::CommandLineSource> source,
               std::string root_certificate_pem, LcuTimeouts timeouts = {},
               EventSourceFactory events = {});

  // Runs discovery afresh; nothing is cached.
  std::optional<LcuCredentials> discover() const;
  // Absent only when the HTTPS client cannot be created.
  std::optional<LcuClient> connect(const LcuCredentials& credentials) const;
  // A source that follows no client yet; absent when this connector has no event stream.
  std::unique_ptr<EventSource> open_events(EventSource::Listener listener) const;

 private:
  std::shared_ptr<const platform::CommandLineSource> source_;
  std::string root_certificate_pem_;
  LcuTimeouts timeouts_;
  EventSourceFactory events_;
};

}  // namespace brisvane::lcu
