#include "shell/commands/app_state.hpp"

#include "shell/bridge/failure_log.hpp"

namespace brisvane::shell {

AppState::~AppState() {
  stop_automation();
  {
    std::lock_guard lock(accept_lock_);
    auto_accept_running_->set(false);
    accept_thread_.request_stop();
  }
  // Each thread joins the one before it, so joining the newest ends them all. Nothing else
  // touches either member once the flags are down.
  if (run_thread_.joinable()) {
    run_thread_.request_stop();
    run_thread_.join();
  }
  if (accept_thread_.joinable()) accept_thread_.join();
}

void AppState::start_automation(engine::ChampionChoices choices, RunBody body) {
  {
    std::lock_guard lock(run_lock_);
    ++run_generation_;
    automation_on_ = true;
    running_->set(false);
    champions_->write(std::move(choices));
    pending_run_ = std::move(body);
    // A start still waiting takes the newest body when its wait ends, so a burst of starts
    // behind a slow run makes one waiting thread, not one each.
    if (!start_waiting_) {
      start_waiting_ = true;
      // The previous thread is handed to the new one, which joins it before anything else: at
      // most one run acts at any moment.
      run_thread_ =
          std::jthread([this, previous = std::move(run_thread_)](std::stop_token stop) mutable {
            run_after_previous(std::move(previous), std::move(stop));
          });
    }
  }
  run_changed_.notify_all();
}

void AppState::run_after_previous(std::jthread previous, std::stop_token stop) {
  {
    std::unique_lock lock(run_lock_);
    run_changed_.wait_for(lock, stop, start_pause_, [this] { return pending_run_ == nullptr; });
  }
  // Every wait of a run ends when the flag is cleared, so this returns once the previous run has
  // finished its own stop (at worst after a request already in flight).
  if (previous.joinable()) previous.join();
  RunBody body;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(run_lock_);
    start_waiting_ = false;
    // A stop since the last start took the body away.
    if (pending_run_ == nullptr || stop.stop_requested()) return;
    body = std::move(pending_run_);
    pending_run_ = nullptr;
    generation = run_generation_;
    running_->set(true);
  }
  try {
    body(running_, champions_);
  } catch (...) {
    log_current_exception("automation run");
  }
  // A run returns when it saw the flag cleared, or when it failed: then nothing runs any more,
  // unless a start or stop came meanwhile and said otherwise.
  std::lock_guard lock(run_lock_);
  if (run_generation_ == generation) {
    automation_on_ = false;
    running_->set(false);
  }
}

void AppState::stop_automation() {
  {
    std::lock_guard lock(run_lock_);
    ++run_generation_;
    automation_on_ = false;
    pending_run_ = nullptr;
    running_->set(false);
  }
  run_changed_.notify_all();
}

void AppState::update_champions(engine::ChampionChoices choices) {
  champions_->write(std::move(choices));
}

void AppState::set_auto_accept(bool enabled, AcceptLoopBody body) {
  std::lock_guard lock(accept_lock_);
  if (!enabled) {
    auto_accept_running_->set(false);
    // A loop still waiting for its predecessor sees the flag when it may begin.
    if (!accept_waiting_) accept_thread_.request_stop();
    return;
  }
  if (auto_accept_running_->is_set()) return;
  auto_accept_running_->set(true);
  ++accept_generation_;
  pending_accept_ = std::move(body);
  if (accept_waiting_) return;
  accept_waiting_ = true;
  ++accept_loops_;
  // The loop switched off before may still be inside a request; the new one waits for it.
  accept_thread_ =
      std::jthread([this, previous = std::move(accept_thread_)](std::stop_token stop) mutable {
        accept_after_previous(std::move(previous), std::move(stop));
      });
}

void AppState::accept_after_previous(std::jthread previous, std::stop_token stop) {
  if (previous.joinable()) previous.join();
  AcceptLoopBody body;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(accept_lock_);
    accept_waiting_ = false;
    if (auto_accept_running_->is_set() && !stop.stop_requested()) {
      body = std::move(pending_accept_);
      generation = accept_generation_;
    }
    pending_accept_ = nullptr;
  }
  bool failed = false;
  if (body) {
    try {
      body(*auto_accept_running_, stop);
    } catch (...) {
      log_current_exception("auto-accept loop");
      failed = true;
    }
  }
  {
    std::lock_guard lock(accept_lock_);
    --accept_loops_;
    // A failed loop switches auto-accept off, so the next switch-on starts a fresh one.
    if (failed && accept_generation_ == generation) auto_accept_running_->set(false);
  }
  accept_changed_.notify_all();
}

void AppState::wait_for_accept_loop_end() {
  std::unique_lock lock(accept_lock_);
  accept_changed_.wait(lock,
                       [this] { return auto_accept_running_->is_set() || accept_loops_ == 0; });
}

bool AppState::automation_on() const {
  std::lock_guard lock(run_lock_);
  return automation_on_;
}

bool AppState::auto_accept_on() const {
  return auto_accept_running_->is_set();
}

}  // namespace brisvane::shell
