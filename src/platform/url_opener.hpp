#pragma once

// Opens a web, mail or phone address with the user's default handler for its scheme.

#include <string>
#include <string_view>
#include <variant>

#include "util/result.hpp"

namespace brisvane::platform {

inline constexpr const char* kUrlRefused = "Only web, mail and phone links can be opened.";

// True for http, https, mailto and tel addresses (scheme compared case-insensitively). Other
// schemes (file:, javascript:, custom handlers) could start local programs, so they never leave
// the program.
bool is_openable_url(std::string_view url);

// Hands the address to the system opener (xdg-open on Linux) as one argument, never through a
// shell. Answers once the opener has started; whether it succeeds is not examined. Fails with
// kUrlRefused, or with the cause when the opener cannot be started.
util::Result<std::monostate, std::string> open_url(const std::string& url);

}  // namespace brisvane::platform
