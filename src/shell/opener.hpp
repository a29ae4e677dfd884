#pragma once

// Hands a URL to the system's handler for its scheme.

#include <string>
#include <string_view>

#include "util/result.hpp"

namespace brisvane::shell {

// Only web, mail and telephone links leave the program; a file:, javascript: or custom-scheme
// address from the page could otherwise start local programs. The scheme is compared
// case-insensitively.
bool is_openable_url(std::string_view url);

struct Opened {};

// Starts `opener` (xdg-open by default) with the URL as its one argument, through posix_spawnp:
// no shell ever sees the URL. Answers once the opener is started; whether it succeeds is not
// examined. Fails for a URL that is_openable_url refuses, or with the cause when the opener cannot
// be started.
util::Result<Opened, std::string> open_url(const std::string& url,
                                           const std::string& opener = "xdg-open");

}  // namespace brisvane::shell
