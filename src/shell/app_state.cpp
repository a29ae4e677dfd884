#include "shell/app_state.hpp"

namespace brisvane::shell {

AppState::~AppState() {
  {
    std::lock_guard lock(automation_running_lock);
    automation_running->set(false);
  }
  {
    std::lock_guard lock(accept_loop_lock);
    auto_accept_running->set(false);
    if (accept_loop_current) accept_loop_current->set(false);
  }
  std::scoped_lock threads(run_thread_lock, accept_loop_lock);
  if (run_thread.joinable()) run_thread.join();
  if (accept_loop_thread.joinable()) accept_loop_thread.join();
}

}  // namespace brisvane::shell
