#pragma once

// The one HTTP client every network caller uses: libcurl underneath, one easy handle per client so
// the connection (and its TLS session) is kept alive between requests. A client is used by one
// thread at a time.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace brisvane::net {

enum class Method { get, post, patch, del };

// Which roots a TLS connection trusts.
enum class Trust {
  system_store,  // the operating system's public roots
  pinned_root,   // exactly one PEM root given as text; the only trust anchor
};

struct ClientOptions {
  Trust trust = Trust::system_store;
  std::string pinned_root_pem;  // used with Trust::pinned_root
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds total_timeout{30'000};  // the whole exchange
};

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  Method method = Method::get;
  std::string url;
  Headers headers;
  std::optional<std::string> body;  // sent as given; set the content type in `headers`
};

struct Response {
  long status = 0;
  std::string body;
  // Response header names lower-cased; a repeated header keeps its last value.
  std::map<std::string, std::string> headers;
};

enum class TransportErrorKind {
  timeout,  // a time limit ran out while the server, once reached, was answering
  connect,  // the server could not be reached: refused, unreachable, name not resolved, or no
            // connection (TLS included) ready before a time limit ran out
  other,    // TLS failure, broken exchange, bad URL, a response that could not be stored, ...
};

struct TransportError {
  TransportErrorKind kind = TransportErrorKind::other;
  std::string description;  // libcurl's text, or why the response could not be stored
};

using Outcome = util::Result<Response, TransportError>;

class HttpClient {
 public:
  // Absent when libcurl cannot create a handle.
  static std::optional<HttpClient> create(ClientOptions options);

  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  Outcome send(const Request& request);

  // Convenience forms; `json_body` is sent with content type application/json.
  Outcome get(const std::string& url, const Headers& headers = {});
  Outcome send_json(Method method, const std::string& url, const std::string& json_body,
                    const Headers& headers = {});

  // How many connections this client has opened so far (a reused connection counts once).
  std::int64_t connections_opened() const;

 private:
  struct Impl;
  explicit HttpClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisvane::net
