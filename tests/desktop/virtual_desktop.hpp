#pragma once

// Kept apart from the tests: Xlib's macros (None, Status, Bool) clash with GoogleTest.

#include <chrono>
#include <string>

namespace brisvane::shell::desktop {

// Waits until the display has a window manager and a tray host. Empty when ready, else what is
// missing.
std::string wait_for_virtual_desktop(std::chrono::milliseconds limit);

}  // namespace brisvane::shell::desktop
