#pragma once

// The script texts the desktop window hands to the page, and which addresses the window may show.
// Kept free of GTK so the rules can be checked without a display.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisvane::shell::desktop {

// The origin the embedded page is served from.
inline constexpr std::string_view kAppScheme = "brisvane";
inline constexpr std::string_view kAppOrigin = "brisvane://app/";
inline constexpr std::string_view kAppIndex = "brisvane://app/index.html";
// Cached champion icons: brisvane-art://cache/<the file's absolute path, segment by segment
// percent-encoded>.
inline constexpr std::string_view kArtScheme = "brisvane-art";
inline constexpr std::string_view kArtOrigin = "brisvane-art://cache/";

// The address under which the window serves the local file `path_text` (absolute, forward
// slashes).
std::string art_file_url(std::string_view path_text);

// The file path an art address names, decoded; absent for another address or a malformed
// escape. Whether the file may be served is decided by the caller.
std::optional<std::string> art_file_path(std::string_view uri);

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
