#pragma once

// Carries bridge events into the page. Events arrive on any thread, often in bursts of hundreds
// per second; delivering each with its own script evaluation would queue more work in the web
// process than it can run and freeze the page. So at most one evaluation is in flight: whatever
// arrives meanwhile goes out together in the next one.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/hosts/gtk/main_thread.hpp"

namespace brisvane::shell::desktop {

class EventPump : public std::enable_shared_from_this<EventPump> {
 public:
  // Runs `script` in the page and calls `done(delivered)` on the main thread once it has run;
  // `delivered` is false when the page had no receiver yet (it is still loading).
  using Evaluate =
      std::function<void(const std::string& script, std::function<void(bool delivered)> done)>;

  // More than this many messages wait for the next evaluation, so one evaluation never holds up
  // the page's input handling for long.
  static constexpr std::size_t kMaxBatch = 256;

  // Messages wait while the page cannot take them (loading, or reloading after its web process
  // died). Past this many bytes of waiting messages the pump sheds: identical consecutive
  // `auto-status` messages become one, then the oldest messages other than statuses go. The
  // newest message and every distinct status are always kept, so the page's status log stays
  // whole and in order; statuses come at the pace of the client's phases, so they alone stay
  // far below the bound in the time a page takes to come back.
  static constexpr std::size_t kMaxPendingBytes = 4 * 1024 * 1024;

  static std::shared_ptr<EventPump> create(std::shared_ptr<MainThread> main, Evaluate evaluate,
                                           std::size_t max_pending_bytes = kMaxPendingBytes);

  // Any thread.
  void push(std::string event_message);
  // Main thread: nothing is evaluated any more.
  void stop();

 private:
  EventPump(std::shared_ptr<MainThread> main, Evaluate evaluate, std::size_t max_pending_bytes)
      : main_(std::move(main)),
        evaluate_(std::move(evaluate)),
        max_pending_bytes_(max_pending_bytes) {}
  void send_next();    // main thread
  void retry_later();  // main thread
  void finished(bool delivered, std::vector<std::string> batch);
  void shed_locked();

  std::shared_ptr<MainThread> main_;
  Evaluate evaluate_;
  const std::size_t max_pending_bytes_;
  std::mutex lock_;
  std::vector<std::string> pending_;
  std::size_t pending_bytes_ = 0;  // guarded by lock_
  bool send_posted_ = false;       // guarded by lock_
  // Main thread only.
  bool in_flight_ = false;
  bool retry_armed_ = false;
  bool stopped_ = false;
};

}  // namespace brisvane::shell::desktop
