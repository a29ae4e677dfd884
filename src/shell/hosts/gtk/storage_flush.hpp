#pragma once

// The page's last stored values on the disk before the window's end.

#include <webkit2/webkit2.h>

namespace brisvane::shell::desktop {

// The network process writes localStorage behind a short delay and is gone soon after the
// window; asking it for the stored origins makes it settle what it holds first. The page's
// last writes travel from the web process on a channel of their own, so a round trip to the
// web process comes first: once it answers, those writes have left it ahead of the question.
// Bounded, so a stuck helper cannot keep the program from ending; the bound leaves a busy
// machine time (two seconds were not always enough while a build ran beside the window).
// Main thread, with the main loop no longer running; `view` may be null once the window is gone.
void flush_page_storage(WebKitWebView* view, WebKitWebContext* context);

}  // namespace brisvane::shell::desktop
