#include "shell/hosts/gtk/main_thread.hpp"

#include <glib.h>

#include <condition_variable>

#include "shell/hosts/gtk/guarded.hpp"

namespace brisvane::shell::desktop {

std::shared_ptr<MainThread> MainThread::create() {
  return std::shared_ptr<MainThread>(new MainThread());
}

void MainThread::post(std::function<void()> task) {
  if (auto refused = enqueue(std::move(task))) {
    std::lock_guard guard(lock_);
    parked_.push_back(std::move(*refused));
  }
}

std::optional<std::function<void()>> MainThread::enqueue(std::function<void()> task) {
  std::lock_guard guard(lock_);
  if (stopped_) return task;
  queue_.push_back(std::move(task));
  schedule_locked();
  return std::nullopt;
}

void MainThread::schedule_locked() {
  if (scheduled_) return;
  scheduled_ = true;
  // Default priority rather than idle priority: a busy page keeps the idle sources starved, and
  // answers and events must not wait behind painting.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  auto* keep = new std::shared_ptr<MainThread>(shared_from_this());
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        guarded("the main loop's task queue",
                [&] { (*static_cast<std::shared_ptr<MainThread>*>(data))->drain(); });
        return G_SOURCE_REMOVE;
      },
      keep, [](gpointer data) { delete static_cast<std::shared_ptr<MainThread>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void MainThread::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard guard(lock_);
    scheduled_ = false;
    if (stopped_) return;
    batch.swap(queue_);
  }
  for (auto& task : batch) guarded("a task on the main loop", task);
}

bool MainThread::run_and_wait(std::function<void()> task) {
  if (is_current()) {
    task();
    return true;
  }
  struct Wait {
    std::mutex lock;
    std::condition_variable done_changed;
    bool finished = false;
    bool ran = false;
  };
  auto wait = std::make_shared<Wait>();
  // The wrapper reports back both when it runs and when it is destroyed unrun (stop()).
  struct Signal {
    std::shared_ptr<Wait> wait;
    bool ran = false;
    ~Signal() {
      std::lock_guard guard(wait->lock);
      wait->finished = true;
      wait->ran = ran;
      wait->done_changed.notify_all();
    }
  };
  auto signal = std::make_shared<Signal>();
  signal->wait = wait;
  auto refused = enqueue([signal, task = std::move(task)] {
    task();
    signal->ran = true;
  });
  signal.reset();
  // A refused task still holds the signal; dropping it here reports "not run".
  refused.reset();
  std::unique_lock guard(wait->lock);
  wait->done_changed.wait(guard, [&] { return wait->finished; });
  return wait->ran;
}

void MainThread::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
    dropped.swap(queue_);
  }
  stopped_changed_.notify_all();
}

bool MainThread::wait_stopped(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return stopped_changed_.wait_for(guard, limit, [this] { return stopped_; });
}

}  // namespace brisvane::shell::desktop
