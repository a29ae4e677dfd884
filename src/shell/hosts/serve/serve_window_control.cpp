#include "shell/hosts/serve/serve_window_control.hpp"

namespace brisvane::shell {

std::vector<std::string> ServeWindowControl::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void ServeWindowControl::record(const char* name) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back(name);
}

}  // namespace brisvane::shell
