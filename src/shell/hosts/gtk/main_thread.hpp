#pragma once

// Hands work to the GTK main loop from any thread. GTK and WebKit may only be touched on the
// thread that runs the loop, while the bridge answers and emits on worker threads.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace brisvane::shell::desktop {

class MainThread : public std::enable_shared_from_this<MainThread> {
 public:
  // The calling thread becomes the main thread.
  static std::shared_ptr<MainThread> create();

  bool is_current() const { return std::this_thread::get_id() == owner_; }

  // Queues `task` for the main loop; tasks run in the order posted. A task that throws is logged
  // and the rest still run. After stop() nothing runs any
  // more: late tasks are kept until this object goes, rather than being destroyed on the posting
  // thread, where releasing the GTK and WebKit objects they hold is not allowed.
  void post(std::function<void()> task);

  // Runs `task` on the main thread and returns once it has run: directly when called there,
  // otherwise through the queue. False when the loop has stopped and the task did not run.
  bool run_and_wait(std::function<void()> task);

  // Called on the main thread when the loop ends: waiters are released and later posts are
  // parked. Destroys the tasks that were still queued.
  void stop();

  // Any thread but the main one: waits until stop() has been called; false after `limit`.
  bool wait_stopped(std::chrono::milliseconds limit);

 private:
  MainThread() : owner_(std::this_thread::get_id()) {}
  // Gives the task back when the loop has stopped.
  std::optional<std::function<void()>> enqueue(std::function<void()> task);
  void schedule_locked();
  void drain();

  const std::thread::id owner_;
  std::mutex lock_;
  std::deque<std::function<void()>> queue_;
  // Posted after stop(); released with this object.
  std::deque<std::function<void()>> parked_;
  bool scheduled_ = false;
  bool stopped_ = false;
  std::condition_variable stopped_changed_;
};

}  // namespace brisvane::shell::desktop
