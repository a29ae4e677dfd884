#include "shell/hosts/serve/serve_route.hpp"

#include "shell/hosts/serve/token.hpp"

namespace brisvane::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += (plus_is_space && c == '+') ? ' ' : c;
  }
  return out;
}

// Host must name this server exactly; Origin, which browsers send on cross-site requests, must be
// this server's own when present.
bool allowed_origin(const RequestHead& head, int port) {
  const auto suffix = ":" + std::to_string(port);
  if (!head.host) return false;
  if (*head.host != "127.0.0.1" + suffix && *head.host != "localhost" + suffix) return false;
  if (!head.origin) return true;
  return *head.origin == "http://127.0.0.1" + suffix || *head.origin == "http://localhost" + suffix;
}

ServeRoute refusal(int status) {
  return {RouteKind::refuse, status, {}};
}

}  // namespace

std::optional<std::string> query_parameter(std::string_view target, std::string_view name) {
  const auto question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  auto query = target.substr(question + 1);
  if (const auto hash = query.find('#'); hash != std::string_view::npos) {
    query = query.substr(0, hash);
  }
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    const auto equals = pair.find('=');
    const auto key = pair.substr(0, equals);
    if (percent_decode(key, true) != name) continue;
    if (equals == std::string_view::npos) return std::string();
    return percent_decode(pair.substr(equals + 1), true);
  }
  return std::nullopt;
}

ServeRoute serve_route(const RequestHead& head, const RouteRules& rules) {
  if (!head.target.starts_with('/')) return refusal(400);
  if (!allowed_origin(head, rules.port)) return refusal(403);

  const auto raw_path = head.target.substr(0, head.target.find_first_of("?#"));
  const auto path = percent_decode(raw_path, false);
  // HEAD is answered as GET without the body.
  const bool get = head.method == "GET" || head.method == "HEAD";
  const auto header_token_ok = [&] {
    return tokens_equal(rules.token, head.token_header.value_or(std::string_view{}));
  };
  const auto query_token_ok = [&] {
    return tokens_equal(rules.token, query_parameter(head.target, "token").value_or(""));
  };

  if (path == "/bridge") {
    if (head.method != "POST") return refusal(404);
    if (!header_token_ok()) return refusal(403);
    // A declared length over the cap is refused unread; a chunked body is cut off at the cap.
    if (head.content_length && *head.content_length > rules.max_body_bytes) return refusal(413);
    return {RouteKind::bridge_call, 0, {}};
  }
  if (!get) return refusal(404);
  if (path == "/bridge/window-calls") {
    if (!header_token_ok()) return refusal(403);
    return {RouteKind::window_calls, 0, {}};
  }
  if (path == "/bridge/events") {
    if (head.method != "GET") return refusal(404);
    // The header does not stand in for the query: EventSource cannot send headers, and one
    // way in is one rule to get right.
    if (!query_token_ok()) return refusal(403);
    return {RouteKind::events, 0, {}};
  }
  if (path == "/art") {
    if (!query_token_ok()) return refusal(403);
    return {RouteKind::art, 0, query_parameter(head.target, "path").value_or("")};
  }
  if (path == "/" || path == "/index.html") return {RouteKind::page, 0, {}};
  return {RouteKind::asset, 0, path};
}

}  // namespace brisvane::shell
