#pragma once

// Kept apart from the tests: Xlib's macros (None, Status, Bool) clash with GoogleTest.

#include <chrono>
#include <string>

namespace brisvane::shell::desktop {

enum class TrayHost { running, absent };

// Waits until the display has a window manager, and a tray host unless `tray` is absent, in which
// case there must be none. Empty when ready, else what is wrong.
std::string wait_for_virtual_desktop(std::chrono::milliseconds limit,
                                     TrayHost tray = TrayHost::running);

}  // namespace brisvane::shell::desktop
