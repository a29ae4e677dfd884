// The libcurl callbacks' side of a request: failures inside a callback become an aborted
// transfer with a clear reason, never an exception through libcurl's C frames.

#include "net/curl_receive.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace brisvane::net::detail {
namespace {

TEST(ResponseCallbacks, AStoreThatThrowsAbortsTheTransferWithItsReason) {
  struct Case {
    const char* name;
    std::function<void()> store;
    const char* failure;
  };
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); },
       "the response could not be stored: std::bad_alloc"},
      {"too long", [] { throw std::length_error("basic_string::_M_append"); },
       "the response could not be stored: basic_string::_M_append"},
      {"not a std::exception", [] { throw 7; }, "the response could not be stored: unknown error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Received received;
    std::size_t answer = 0;
    EXPECT_NO_THROW(answer = guarded(received, 512, CURL_WRITEFUNC_ERROR, c.store));
    EXPECT_EQ(answer, CURL_WRITEFUNC_ERROR);
    ASSERT_TRUE(received.failure.has_value());
    EXPECT_EQ(*received.failure, c.failure);

    // libcurl then ends the transfer with a write error; the kept reason is what is reported.
    const TransportError error =
        transport_error(CURLE_WRITE_ERROR, "Failure writing output to destination", received);
    EXPECT_EQ(error.kind, TransportErrorKind::other);
    EXPECT_EQ(error.description, c.failure);
  }
  Received received;
  EXPECT_EQ(guarded(received, 512, 0, [] {}), 512u);
  EXPECT_FALSE(received.failure.has_value());
}

TEST(ResponseCallbacks, BodyAndHeadersOfTheFinalResponseAreKept) {
  Received received;
  auto header = [&](std::string line) {
    EXPECT_EQ(receive_header(line.data(), 1, line.size(), &received), line.size());
  };
  header("HTTP/1.1 100 Continue\r\n");
  header("X-Interim: yes\r\n");
  header("HTTP/1.1 200 OK\r\n");
  header("Content-Type :  text/plain \r\n");
  header("X-Twice: first\r\n");
  header("x-twice: second\r\n");
  header("\r\n");
  std::string chunk = "hello";
  EXPECT_EQ(receive_body(chunk.data(), 1, chunk.size(), &received), chunk.size());
  EXPECT_EQ(receive_body(chunk.data(), 1, 0, &received), 0u);
  EXPECT_EQ(received.body, "hello");
  EXPECT_EQ(received.headers, (std::map<std::string, std::string>{{"content-type", "text/plain"},
                                                                  {"x-twice", "second"}}));
  EXPECT_FALSE(received.failure.has_value());
}

TEST(TransportErrors, EachEndingHasItsKind) {
  struct Case {
    CURLcode code;
    bool server_reached;
    TransportErrorKind kind;
  };
  const Case cases[] = {
      {CURLE_COULDNT_CONNECT, false, TransportErrorKind::connect},
      {CURLE_COULDNT_RESOLVE_HOST, false, TransportErrorKind::connect},
      {CURLE_COULDNT_RESOLVE_PROXY, false, TransportErrorKind::connect},
      // The limit ran out before any connection was ready: nothing was reached.
      {CURLE_OPERATION_TIMEDOUT, false, TransportErrorKind::connect},
      {CURLE_OPERATION_TIMEDOUT, true, TransportErrorKind::timeout},
      {CURLE_PEER_FAILED_VERIFICATION, false, TransportErrorKind::other},
      {CURLE_GOT_NOTHING, true, TransportErrorKind::other},
      {CURLE_WRITE_ERROR, true, TransportErrorKind::other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(curl_easy_strerror(c.code));
    Received received;
    received.server_reached = c.server_reached;
    const auto described = transport_error(c.code, "libcurl's words", received);
    EXPECT_EQ(described.kind, c.kind);
    EXPECT_EQ(described.description, "libcurl's words");
    // Without a text of libcurl's, its name for the code stands in.
    EXPECT_EQ(transport_error(c.code, "", received).description, curl_easy_strerror(c.code));
  }
}

}  // namespace
}  // namespace brisvane::net::detail
