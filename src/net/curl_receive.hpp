#pragma once

// What libcurl hands back during one request, gathered by callbacks that libcurl calls from its
// own C frames. No exception may unwind through those frames (that ends the process), so each
// callback catches, keeps the reason and answers the value that makes libcurl abort the transfer;
// the client then reports the kept reason instead of libcurl's generic write error.

#include <curl/curl.h>

#include <cstddef>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.hpp"

namespace brisvane::net::detail {

struct Received {
  std::string body;
  // Header names lower-cased; a repeated header keeps its last value.
  std::map<std::string, std::string> headers;
  // Set once the server was reached: a connection was made (TLS or not) or reused, so a time
  // limit that ran out before can be told apart from a server that was reached and is slow.
  bool server_reached = false;
  // Why a callback gave up on the response.
  std::optional<std::string> failure;
};

// Runs `store` and answers `handled`; when it throws, records why in `received.failure` and
// answers `abort` instead.
template <typename Store>
std::size_t guarded(Received& received, std::size_t handled, std::size_t abort,
                    Store&& store) noexcept {
  try {
    store();
    return handled;
  } catch (const std::exception& error) {
    received.failure = std::string("the response could not be stored: ") + error.what();
  } catch (...) {
    received.failure = "the response could not be stored: unknown error";
  }
  return abort;
}

// libcurl callbacks; `user` is the request's Received.
std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user);
std::size_t receive_header(char* data, std::size_t size, std::size_t count, void* user);
// receive_connection runs once a connection is ready for the request, reused or new; a new one
// has been through TLS by then, so the client also counts the connections libcurl made.
int receive_connection(void* user, char* conn_primary_ip, char* conn_local_ip,
                       int conn_primary_port, int conn_local_port);

// The failure of a transfer that ended with `code`; `curl_text` is libcurl's description.
TransportError transport_error(CURLcode code, std::string_view curl_text, const Received& received);

}  // namespace brisvane::net::detail
