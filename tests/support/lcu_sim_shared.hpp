#pragma once

// What LcuSimProcess shares between its common part and the part that starts, stops and talks to
// the simulator on each system (lcu_sim_process_posix.cpp, lcu_sim_process_windows.cpp).

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "support/lcu_sim_process.hpp"

namespace brisvane::testsupport {

// A whole file's bytes, or nothing when it cannot be opened (not written yet).
std::optional<std::string> read_file(const std::filesystem::path& path);
// A fresh token of 22 letters and digits, like the client's own.
std::string random_token();

struct LcuSimProcess::Shared {
  mutable std::mutex mutex;
  int port = 0;
  std::string token;
  bool alive = true;
};

}  // namespace brisvane::testsupport
