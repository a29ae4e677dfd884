#include "shell/app_state.hpp"

#include "shell/failure_log.hpp"

namespace brisvane::shell {

AppState::~AppState() {
  {
    std::lock_guard lock(run_lock_);
    ++run_generation_;
    automation_on_ = false;
    running_->set(false);
  }
  run_changed_.notify_all();
  {
    std::lock_guard lock(accept_lock_);
    ++accept_generation_;
    auto_accept_running_->set(false);
    accept_thread_.request_stop();
  }
  // Each thread joins the one before it, so joining the newest ends them all. Neither is touched
  // by anyone else once the generations have moved on.
  if (run_thread_.joinable()) {
    run_thread_.request_stop();
    run_thread_.join();
  }
  if (accept_thread_.joinable()) accept_thread_.join();
}

void AppState::start_automation(engine::ChampionChoices choices, RunBody body) {
  {
    std::lock_guard lock(run_lock_);
    const std::uint64_t generation = ++run_generation_;
    automation_on_ = true;
    running_->set(false);
    champions_->write(std::move(choices));
    // The previous thread (a run, or a start still waiting) is handed to the new one, which joins
    // it before anything else: at most one run acts at any moment.
    std::jthread previous = std::move(run_thread_);
    run_thread_ = std::jthread([this, generation, previous = std::move(previous),
                                body = std::move(body)](std::stop_token stop) mutable {
      run_after_previous(generation, std::move(previous), std::move(body), std::move(stop));
    });
  }
  run_changed_.notify_all();
}

void AppState::run_after_previous(std::uint64_t generation, std::jthread previous, RunBody body,
                                  std::stop_token stop) {
  const auto superseded = [&] { return run_generation_ != generation; };
  {
    std::unique_lock lock(run_lock_);
    run_changed_.wait_for(lock, stop, start_pause_, superseded);
    if (superseded() || stop.stop_requested()) return;  // `previous` is joined on the way out
  }
  // Every wait of a run ends when the flag is cleared, so this returns once the previous run has
  // finished its own stop (at worst after a request already in flight).
  if (previous.joinable()) previous.join();
  {
    std::lock_guard lock(run_lock_);
    if (superseded() || stop.stop_requested()) return;
    running_->set(true);
  }
  try {
    body(running_, champions_);
  } catch (...) {
    log_current_exception("automation run");
  }
  // A run returns when it saw the flag cleared, or when it failed: then nothing runs any more.
  std::lock_guard lock(run_lock_);
  if (!superseded()) {
    automation_on_ = false;
    running_->set(false);
  }
}

void AppState::stop_automation() {
  {
    std::lock_guard lock(run_lock_);
    ++run_generation_;
    automation_on_ = false;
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
    accept_thread_.request_stop();
    return;
  }
  if (auto_accept_running_->is_set()) return;
  auto_accept_running_->set(true);
  const std::uint64_t generation = ++accept_generation_;
  ++accept_loops_;
  // The loop switched off before may still be inside a request; the new one waits for it.
  std::jthread previous = std::move(accept_thread_);
  previous.request_stop();
  accept_thread_ = std::jthread([this, generation, previous = std::move(previous),
                                 body = std::move(body)](std::stop_token stop) mutable {
    accept_after_previous(generation, std::move(previous), std::move(body), std::move(stop));
  });
}

void AppState::accept_after_previous(std::uint64_t generation, std::jthread previous,
                                     AcceptLoopBody body, std::stop_token stop) {
  if (previous.joinable()) previous.join();
  bool failed = false;
  try {
    body(*auto_accept_running_, stop);
  } catch (...) {
    log_current_exception("auto-accept loop");
    failed = true;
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
