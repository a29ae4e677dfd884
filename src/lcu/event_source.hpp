#pragma once

// What the League client announces on its event stream, as seen by the program: a small interface
// so that the automation depends on announcements only, and a build without the stream (no TLS
// library for it) falls back to polling alone.

#include <functional>
#include <memory>
#include <string>

#include "lcu/credentials.hpp"

namespace brisvane::lcu {

// The resources whose changes wake the automation, and the stream itself.
enum class Watched {
  gameflow_phase,        // /lol-gameflow/v1/gameflow-phase
  search,                // /lol-matchmaking/v1/search
  ready_check,           // /lol-matchmaking/v1/ready-check
  champ_select_session,  // /lol-champ-select/v1/session
  // The stream came up or went down: anything may have changed unannounced meanwhile, and while
  // it is down nothing will be announced.
  connection,
};

// Follows one client's stream on a thread of its own. An announcement says that a resource
// changed, never what it now holds: readers still ask the client. The search and the ready check
// carry clocks that tick every second; a tick alone is no change and is not announced.
class EventSource {
 public:
  // Called on the stream's thread; must return quickly.
  using Listener = std::function<void(Watched)>;

  virtual ~EventSource() = default;

  // From now on, the client at `credentials` (a discovery found it, perhaps after a restart).
  // New credentials close the current connection and connect at once; the same ones change
  // nothing.
  void follow(const LcuCredentials& credentials) { do_follow(credentials); }
  // True while subscribed to the stream; announcements may arrive.
  bool live() const { return is_live(); }

 protected:
  virtual void do_follow(const LcuCredentials& credentials) = 0;
  virtual bool is_live() const = 0;
};

// Builds a source for a client whose certificate chains to `root_certificate_pem`.
using EventSourceFactory = std::function<std::unique_ptr<EventSource>(
    const std::string& root_certificate_pem, EventSource::Listener listener)>;

// The client's own event stream where this build has one; an empty factory otherwise.
EventSourceFactory client_event_stream();

}  // namespace brisvane::lcu
