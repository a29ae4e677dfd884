#pragma once

// The web context the window's page runs in, and how its web process keeps its memory in check
// while the window stays open for hours.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

namespace brisvane::shell::desktop {

// A new web context (the caller's reference) that keeps the page's storage under
// data_dir / "webview", holds the memory policy and loads the web process's own module, which
// releases memory on the system's low-memory warning.
WebKitWebContext* new_web_context(const std::filesystem::path& data_dir);

// Main thread. Asks the page's web process to let go of all it can spare; it answers once the
// page and WebKit have released what they can, and the program's own heap returns its free pages
// meanwhile. `done`, if given, runs on the main thread with whether WebKit's own release ran.
void relieve_web_process(WebKitWebView* view, std::function<void(bool released)> done);

}  // namespace brisvane::shell::desktop
