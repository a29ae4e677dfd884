#pragma once

// What the program and its web-process module (web_memory_extension.cpp) say to each other, and
// the event the page hears. The page's side is ui/shell/memory-pressure.ts.

namespace brisvane::shell::desktop::web_memory {

// Program → page's web process: release what can be released. The reply has the same name and a
// boolean: whether WebKit's own critical release ran.
inline constexpr const char* kReliefMessage = "relieve-memory";

// Dispatched on the page's window before the release.
inline constexpr const char* kPressureEvent = "brisvane-memory-pressure";

// The module's folder, relative to the folder of the program: the same in the build tree and in
// the installed package.
inline constexpr const char* kModuleDirFromProgram = "../lib/brisvane/web-extensions";

}  // namespace brisvane::shell::desktop::web_memory
