#pragma once

// What LcuSimProcess shares between its common part and the part that starts, stops and talks to
// the simulator on each system (lcu_sim_process_posix.cpp, lcu_sim_process_windows.cpp).

#include <mutex>
#include <string>

#include "support/lcu_sim_process.hpp"

namespace brisvane::testsupport {

struct LcuSimProcess::Shared {
  mutable std::mutex mutex;
  int port = 0;
  std::string token;
  bool alive = true;
};

}  // namespace brisvane::testsupport
