#pragma once

// The script texts the desktop window hands to the page, and which addresses the window may show.
// Kept free of GTK so the rules can be checked without a display.

#include <string>
#include <string_view>
#include <vector>

namespace brisvane::shell::desktop {

// The origin the embedded page is served from.
inline constexpr std::string_view kAppScheme = "brisvane";
inline constexpr std::string_view kAppOrigin = "brisvane://app/";
inline constexpr std::string_view kAppIndex = "brisvane://app/index.html";

// One script that passes every event message, in order, to window.__brisvaneReceive, one call
// per message; it evaluates to true, or to false when the page has no receiver yet and nothing
// was delivered. Messages that are not JSON are left out (they could not be a page value anyway);
// the messages are re-serialised, so nothing in them is run as script.
std::string event_delivery_script(const std::vector<std::string>& event_messages);

// The document-start script that sends link clicks meant for a new window (target "_blank", or
// Ctrl/Shift held) with an http, https, mailto or tel address to the system's handler through
// the bridge, instead of following them in the window.
std::string_view external_link_script();

// Only the embedded page may be shown at the top level.
bool is_app_address(std::string_view uri);

}  // namespace brisvane::shell::desktop
