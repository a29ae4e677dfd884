#pragma once

// The only state shared across commands. Created once at start-up, never persisted; its members
// are never replaced, only their contents change.

#include <memory>
#include <mutex>
#include <thread>

#include "engine/champion_choices.hpp"
#include "engine/run_flag.hpp"

namespace brisvane::shell {

struct AppState {
  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
  // Clears both flags and waits for the run and the accept loop to end, so neither outlives the
  // state it reads.
  ~AppState();

  // True while the stand-alone accept loop should run.
  std::shared_ptr<engine::RunFlag> auto_accept_running = std::make_shared<engine::RunFlag>();
  // The names the current run picks up on its next cycle.
  std::shared_ptr<engine::SharedChoices> champions = std::make_shared<engine::SharedChoices>();
  // The running flag of the automation, changed only with `automation_running_lock` held, and
  // only for the moment of reading or changing it.
  std::mutex automation_running_lock;
  std::shared_ptr<engine::RunFlag> automation_running = std::make_shared<engine::RunFlag>();

  // The thread of the current (or last) run. Held by start_automation for the whole of a start,
  // so two starts never interleave; never taken by the run itself.
  std::mutex run_thread_lock;
  std::jthread run_thread;

  // The accept loop. Each loop also has a flag of its own that a later start or a switch-off
  // retires, so a loop that is between passes when the shared flag goes false and true again
  // ends instead of running beside its successor.
  std::mutex accept_loop_lock;
  std::shared_ptr<engine::RunFlag> accept_loop_current;
  std::jthread accept_loop_thread;
};

}  // namespace brisvane::shell
