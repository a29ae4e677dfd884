// Discovery reads the command lines of every process that calls itself the League client, so any
// local program can put text there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "lcu/credentials.hpp"
#include "util/base64.hpp"
#include "util/text.hpp"

using brisvane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto found = brisvane::lcu::parse_credentials(text);
  if (!found) return 0;

  require(text.find("--app-port=") != std::string_view::npos &&
              text.find("--remoting-auth-token=") != std::string_view::npos,
          "credentials come only from a text naming both keys");
  const auto decoded = brisvane::util::base64_decode(found->auth);
  require(decoded && decoded->starts_with("riot:"), "auth is base64 of riot:<token>");
  const std::string token = decoded->substr(5);
  require(token.find_first_of("\n\r \"") == std::string::npos,
          "the token ends at the first separator");
  require(brisvane::util::sanitize_utf8(token) == token, "the token is valid UTF-8");
  require(brisvane::util::trim(token) == token, "the token carries no surrounding white space");

  // Written as the client writes its command line, the credentials read back the same.
  const std::string line = "LeagueClientUx.exe --app-port=" + std::to_string(found->port) +
                           " --remoting-auth-token=" + token;
  require(brisvane::lcu::parse_credentials(line) == found, "credentials round-trip");
  return 0;
}
