#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisvane::lcu {

// What discovery finds: the client's HTTPS port and base64("riot:" + token).
struct LcuCredentials {
  std::uint16_t port = 0;
  std::string auth;

  bool operator==(const LcuCredentials&) const = default;
};

// Parses the command lines of the client processes. The first occurrence of "--app-port=" and of
// "--remoting-auth-token=" wins; each value ends at the first LF, CR, space or double quote.
std::optional<LcuCredentials> parse_credentials(std::string_view command_lines);

}  // namespace brisvane::lcu
