#pragma once

// The only state shared across commands. Created once at start-up, never persisted; its members
// are never replaced, only their contents change.

#include <memory>
#include <mutex>

#include "engine/champion_choices.hpp"
#include "engine/run_flag.hpp"

namespace brisvane::shell {

struct AppState {
  // True while the stand-alone accept loop should run.
  std::shared_ptr<engine::RunFlag> auto_accept_running = std::make_shared<engine::RunFlag>();
  // The names the current run picks up on its next cycle.
  std::shared_ptr<engine::SharedChoices> champions = std::make_shared<engine::SharedChoices>();
  // The running flag of the automation, changed only with `automation_running_lock` held, and
  // only for the moment of reading or changing it.
  std::mutex automation_running_lock;
  std::shared_ptr<engine::RunFlag> automation_running = std::make_shared<engine::RunFlag>();
};

}  // namespace brisvane::shell
