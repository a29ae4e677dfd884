#pragma once

// Kept apart from the tests: Xlib's macros (None, Status, Bool) clash with GoogleTest.

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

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

}  // namespace brisvane::shell::desktop
