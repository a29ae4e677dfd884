#pragma once

// Kept apart from the tests: Xlib's macros (None, Status, Bool) clash with GoogleTest.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

namespace brisvane::shell::desktop {

enum class TrayHost { running, absent };

// Waits until the display has a window manager, and a tray host unless `tray` is absent, in which
// case there must be none. Empty when ready, else what is wrong.
std::string wait_for_virtual_desktop(std::chrono::milliseconds limit,
                                     TrayHost tray = TrayHost::running);

// Removes a window's data folder. WebKit's network process may still be writing its storage
// there for a moment after the window is gone; a folder left in the temporary folder then is
// no failure of the test.
inline void remove_leftovers(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Polls `condition` until it holds or `limit` passes.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Runs a command and gives its standard output.
inline std::string sh(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace brisvane::shell::desktop
