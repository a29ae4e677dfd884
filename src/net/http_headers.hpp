#pragma once

// The request rules both HTTP backends share: which headers may go out at all, and how a header
// already given by the caller is found.

#include <string>
#include <string_view>
#include <utility>

#include "net/http_client.hpp"

namespace brisvane::net::detail {

std::string lower_ascii(std::string_view text);

// A header goes out as one line, so a CR or LF would start a header (or a request) of its own
// and a NUL would cut it short. Such a header is never sent.
bool legal_header(const std::pair<std::string, std::string>& header);

// `name` in lower case; header names are matched without regard to case.
bool has_header(const Headers& headers, std::string_view name);

}  // namespace brisvane::net::detail
