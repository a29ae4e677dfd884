#include "net/curl_receive.hpp"

#include "net/http_headers.hpp"

namespace brisvane::net::detail {

namespace {

std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& received = *static_cast<Received*>(user);
  const std::size_t length = size * count;
  return guarded(received, length, CURL_WRITEFUNC_ERROR,
                 [&] { received.body.append(data, length); });
}

std::size_t receive_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& received = *static_cast<Received*>(user);
  const std::size_t length = size * count;
  // Any count other than `length` makes libcurl abort; 0 differs from every non-empty line.
  return guarded(received, length, 0, [&] {
    const std::string_view line(data, length);
    // A new status line starts a new response (an interim 100 Continue, for one); only the
    // headers of the final response are kept.
    if (line.starts_with("HTTP/")) {
      received.headers.clear();
      return;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
      received.headers[lower_ascii(trim_ows(line.substr(0, colon)))] =
          std::string(trim_ows(line.substr(colon + 1)));
    }
  });
}

int receive_connection(void* user, char*, char*, int, int) {
  static_cast<Received*>(user)->server_reached = true;
  return CURL_PREREQFUNC_OK;
}

TransportError transport_error(CURLcode code, std::string_view curl_text,
                               const Received& received) {
  if (received.failure) return {TransportErrorKind::other, *received.failure};
  const std::string description(curl_text.empty() ? curl_easy_strerror(code) : curl_text);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      // A host that drops connection attempts (no route, a black-holed network) shows only as
      // the connect limit running out; that is an unreachable server, not a slow one.
      return {received.server_reached ? TransportErrorKind::timeout : TransportErrorKind::connect,
              description};
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {TransportErrorKind::connect, description};
    default:
      return {TransportErrorKind::other, description};
  }
}

}  // namespace brisvane::net::detail
