#pragma once

// The events one stream client has not been sent yet, bounded in bytes. The emitting thread only
// appends and never waits for the client; the stream's writer takes everything queued at once.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace brisvane::shell {

class EventStreamQueue {
 public:
  explicit EventStreamQueue(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  // Queues one event message. An `auto-status` identical to the one queued just before it is
  // merged into it: the client would only see the same status twice. Any other message is
  // queued as it is, so every distinct status still arrives, in order.
  // When the queue would grow past its bound the client is too slow to keep up: everything is
  // dropped and the queue marked overflowed, and the writer ends the stream (EventSource
  // reconnects by itself, and the page reads the state again rather than trusting a gap).
  // True when the writer has to be woken: the queue was empty or has just overflowed.
  bool push(const std::string& message);

  struct Batch {
    std::string text;  // the queued messages as `data:` blocks, oldest first
    bool overflowed = false;
  };
  Batch take();

 private:
  std::mutex mutex_;
  const std::size_t max_bytes_;
  std::deque<std::string> messages_;
  std::size_t bytes_ = 0;
  bool overflowed_ = false;
};

}  // namespace brisvane::shell
