/*
 * Requests are built here and handed to send(); the caller's headers are copied in, and a JSON
 * body gains a content type only when they name none.
 */
#include "net/http_headers.hpp"

#include <algorithm>
#include <cctype>

namespace brisvane::net {

namespace detail {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, so a byte above 0x7F must become
  // unsigned first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool legal_header(const std::pair<std::string, std::string>& header) {
  auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  // The first colon ends a name on the wire, so a name like "X:Y" is refused.
  if (header.first.empty() || header.first.find(':') != std::string::npos) return false;
  return std::none_of(header.first.begin(), header.first.end(), bad) &&
         std::none_of(header.second.begin(), header.second.end(), bad);
}

bool has_header(const Headers& headers, std::string_view name) {
  // Only the stored name is lowered: passing "Content-Type" as name would never match.
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return lower_ascii(h.first) == name; });
}

}  // namespace detail

Outcome HttpClient::get(const std::string& url, const Headers& headers) {
  return send(Request{Method::get, url, headers, std::nullopt});
}

Outcome HttpClient::send_json(Method method, const std::string& url, const std::string& json_body,
                              const Headers& headers) {
  Request request{method, url, headers, json_body};
  if (!detail::has_header(headers, "content-type")) {
    request.headers.emplace_back("Content-Type", "application/json");
  }
  return send(request);
}

}  // namespace brisvane::net
