#include "lcu/event_source.hpp"

namespace brisvane::lcu {

// This build has no stream client: the automation polls.
EventSourceFactory client_event_stream() {
  return {};
}

}  // namespace brisvane::lcu
