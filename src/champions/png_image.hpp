#pragma once

// Telling a PNG image from whatever else a server may answer with status 200 (an HTML error
// page, a captive portal's login form, a truncated body).

#include <string_view>

namespace brisvane::champions {

// True when `bytes` start as every PNG file does: the 8-byte signature, then the IHDR chunk
// (length 13) with a width and height that are not zero.
bool is_png_image(std::string_view bytes);

}  // namespace brisvane::champions
