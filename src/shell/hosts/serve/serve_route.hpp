#pragma once

// What serve mode does with a request, decided from its request line and headers alone, before a
// single byte of its body is read: which route answers it, or which refusal. No sockets, so every
// rule here can be driven directly by tests and fuzzers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brisvane::shell {

// The parts of a request the rules look at. Absent headers are absent, not empty.
struct RequestHead {
  std::string_view method;  // "GET", "POST", ...
  std::string_view target;  // origin form: "/art?path=...&token=..."
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  std::optional<std::string_view> token_header;  // X-Brisvane-Token
  std::optional<std::uint64_t> content_length;
  bool chunked = false;
};

struct RouteRules {
  std::string_view token;  // the bridge token; an empty one matches nothing
  int port = 0;            // the port the server is bound to, as Host and Origin must name it
  std::uint64_t max_body_bytes = 1 << 20;
};

enum class RouteKind {
  refuse,        // answer `status` with a short text and nothing else
  page,          // index.html with the page's configuration
  asset,         // one of the page's own files, at `path`
  bridge_call,   // POST /bridge: read the body (at most max_body_bytes), hand it to the bridge
  window_calls,  // the window calls recorded so far
  events,        // the event stream
  art,           // a cached champion icon, `path` being the file's absolute path
};

struct ServeRoute {
  RouteKind kind = RouteKind::refuse;
  int status = 0;    // for refuse: 400, 403, 404 or 413
  std::string path;  // for asset and art: the decoded path
};

ServeRoute serve_route(const RequestHead& head, const RouteRules& rules);

// The first value of query parameter `name` in `target`, decoded as a form value ("+" is a space),
// or absent.
std::optional<std::string> query_parameter(std::string_view target, std::string_view name);

}  // namespace brisvane::shell
