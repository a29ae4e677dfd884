#include "lcu/credentials.hpp"

#include "util/base64.hpp"
#include "util/text.hpp"

namespace brisvane::lcu {

namespace {

constexpr std::string_view kPortKey = "--app-port=";
constexpr std::string_view kTokenKey = "--remoting-auth-token=";

// The value after the first occurrence of `key`, up to the first LF, CR, space or double quote.
std::optional<std::string_view> value_after(std::string_view text, std::string_view key) {
  const auto at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(at + key.size());
  return rest.substr(0, rest.find_first_of("\n\r \""));
}

// Decimal, an optional leading "+", nothing else; at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<LcuCredentials> parse_credentials(std::string_view command_lines) {
  const std::string text = util::sanitize_utf8(command_lines);
  if (util::trim(text).empty()) return std::nullopt;

  const auto port_text = value_after(text, kPortKey);
  const auto token_text = value_after(text, kTokenKey);
  if (!port_text || !token_text) return std::nullopt;

  const auto port = parse_port(util::trim(*port_text));
  if (!port) return std::nullopt;

  return LcuCredentials{*port, util::base64_encode("riot:" + util::trim(*token_text))};
}

}  // namespace brisvane::lcu
