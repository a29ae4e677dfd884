#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/loopback_server.hpp"
#include "testcert/test_cert.hpp"

namespace brisvane::net {
namespace {

struct Seen {
  std::string method;
  std::string path;
  std::string body;
  std::string content_type;
  std::string custom;
  bool had_custom = false;
  int remote_port = 0;
};

// Records every request and answers 201 with a fixed body, or what the path asks for.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.method, req.path, req.body, req.get_header_value("Content-Type"),
                         req.get_header_value("X-Custom"), req.has_header("X-Custom"),
                         req.remote_port});
      }
      if (req.path == "/missing") {
        res.status = 404;
        res.set_content(R"({"httpStatus":404})", "application/json");
      } else if (req.path == "/empty") {
        res.status = 204;
      } else {
        res.status = 201;
        res.set_header("X-Reply", "Yes");
        res.set_content("answer to " + req.method, "text/plain");
      }
    };
    auto& s = server_.server();
    s.Get(".*", record);
    s.Post(".*", record);
    s.Patch(".*", record);
    s.Delete(".*", record);
    server_.start();
    client_ = HttpClient::create({});
    ASSERT_TRUE(client_.has_value());
  }

  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  std::string url(const std::string& path) { return server_.base_url() + path; }

  testing::LoopbackServer server_;
  std::optional<HttpClient> client_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

TEST_F(HttpClientTest, MethodsHeadersAndBodiesArriveAndNothingCarriesOver) {
  struct Case {
    Method method;
    std::optional<std::string> body;
    bool custom_header;
    const char* expected_method;
  };
  // Run in this order on one client: every request must look as if the handle were new.
  const Case cases[] = {
      {Method::post, R"({"a":1})", true, "POST"},
      {Method::get, std::nullopt, false, "GET"},
      {Method::patch, std::string("x\0y", 3), true, "PATCH"},
      {Method::del, std::nullopt, false, "DELETE"},
      {Method::post, std::nullopt, false, "POST"},
      {Method::get, std::nullopt, true, "GET"},
      {Method::patch, "", false, "PATCH"},
      {Method::get, std::nullopt, false, "GET"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(index);
    Request request{c.method, url("/item/" + std::to_string(index)), {}, c.body};
    if (c.custom_header) request.headers.emplace_back("X-Custom", "value " + std::to_string(index));
    if (c.body) request.headers.emplace_back("Content-Type", "application/json");
    const auto outcome = client_->send(request);
    ASSERT_TRUE(outcome.ok()) << outcome.error().description;
    EXPECT_EQ(outcome.value().status, 201);
    EXPECT_EQ(outcome.value().body, std::string("answer to ") + c.expected_method);
    EXPECT_EQ(outcome.value().headers.at("x-reply"), "Yes");
    EXPECT_EQ(outcome.value().headers.count("X-Reply"), 0u);

    const Seen got = seen().back();
    EXPECT_EQ(got.method, c.expected_method);
    EXPECT_EQ(got.path, "/item/" + std::to_string(index));
    EXPECT_EQ(got.body, c.body.value_or(""));
    EXPECT_EQ(got.had_custom, c.custom_header);
    if (c.custom_header) {
      EXPECT_EQ(got.custom, "value " + std::to_string(index));
    }
    EXPECT_EQ(got.content_type, c.body ? "application/json" : "");
    ++index;
  }
  EXPECT_EQ(seen().size(), std::size(cases));
}

TEST_F(HttpClientTest, SendJsonSetsTheContentType) {
  const auto outcome = client_->send_json(Method::post, url("/json"), R"({"queueId":-1})");
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(seen().back().content_type, "application/json");
  EXPECT_EQ(seen().back().body, R"({"queueId":-1})");
}

TEST_F(HttpClientTest, StatusCodesAreDataNotErrors) {
  auto missing = client_->get(url("/missing"));
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing.value().status, 404);
  EXPECT_EQ(missing.value().body, R"({"httpStatus":404})");
  EXPECT_EQ(missing.value().headers.at("content-type"), "application/json");

  auto empty = client_->send_json(Method::post, url("/empty"), "{}");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().status, 204);
  EXPECT_EQ(empty.value().body, "");
}

TEST_F(HttpClientTest, ManyRequestsShareOneConnection) {
  for (int i = 0; i < 50; ++i) {
    const auto outcome =
        i % 2 == 0 ? client_->get(url("/a")) : client_->send_json(Method::patch, url("/b"), "{}");
    ASSERT_TRUE(outcome.ok()) << outcome.error().description;
  }
  EXPECT_EQ(client_->connections_opened(), 1);
  std::set<int> ports;
  for (const auto& s : seen()) ports.insert(s.remote_port);
  EXPECT_EQ(ports.size(), 1u);
}

TEST_F(HttpClientTest, HeaderValuesWithLineBreaksAreNeverSent) {
  const Headers bad_headers[] = {
      {{"X-Custom", "a\r\nX-Injected: 1"}},
      {{"X-Custom", "a\nb"}},
      {{"X-Custom", "a\rb"}},
      {{"X-Custom", std::string("a\0b", 3)}},
      {{"X-Bad\r\nName", "a"}},
      {{"X-Custom: smuggled", "a"}},
  };
  for (const auto& headers : bad_headers) {
    SCOPED_TRACE(headers[0].first + "=" + headers[0].second);
    const auto outcome = client_->get(url("/h"), headers);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, TransportErrorKind::other);
  }
  EXPECT_TRUE(seen().empty());
  // The client stays usable afterwards.
  EXPECT_TRUE(client_->get(url("/h"), {{"X-Custom", "fine"}}).ok());
  EXPECT_EQ(seen().back().custom, "fine");
}

TEST(HttpClientFailures, AServerThatNeverAnswersTimesOut) {
  testing::SilentListener listener;
  auto client = HttpClient::create({.trust = Trust::system_store,
                                    .pinned_root_pem = "",
                                    .connect_timeout = std::chrono::milliseconds(2000),
                                    .total_timeout = std::chrono::milliseconds(300)});
  ASSERT_TRUE(client.has_value());
  const auto outcome = client->get("http://127.0.0.1:" + std::to_string(listener.port()) + "/");
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().kind, TransportErrorKind::timeout);
  EXPECT_FALSE(outcome.error().description.empty());
}

TEST(HttpClientFailures, AClosedPortIsAConnectFailure) {
  auto client = HttpClient::create({});
  ASSERT_TRUE(client.has_value());
  const auto outcome =
      client->get("http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/");
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().kind, TransportErrorKind::connect);
  EXPECT_FALSE(outcome.error().description.empty());
}

TEST(HttpClientFailures, AHostThatDropsConnectionAttemptsIsAConnectFailure) {
  testing::DroppingListener listener;
  auto client = HttpClient::create({.trust = Trust::system_store,
                                    .pinned_root_pem = "",
                                    .connect_timeout = std::chrono::milliseconds(300),
                                    .total_timeout = std::chrono::milliseconds(2000)});
  ASSERT_TRUE(client.has_value());
  const auto outcome = client->get("http://127.0.0.1:" + std::to_string(listener.port()) + "/");
  ASSERT_FALSE(outcome.ok());
  // No connection was ever made: the server is unreachable, not slow.
  EXPECT_EQ(outcome.error().kind, TransportErrorKind::connect);
  EXPECT_FALSE(outcome.error().description.empty());
}

TEST(HttpClientFailures, ABadUrlIsAnotherFailure) {
  auto client = HttpClient::create({});
  ASSERT_TRUE(client.has_value());
  for (const char* url : {"not a url", "file:///etc/passwd", "ftp://127.0.0.1/",
                          "http://127.0.0.1:1/a\r\nX-Injected: 1", "http://127.0.0.1:1/a b"}) {
    SCOPED_TRACE(url);
    const auto outcome = client->get(url);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, TransportErrorKind::other);
  }
}

// TLS against a loopback server whose leaf is signed by a throwaway CA.
class HttpClientTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    certs_ = testcert::mint_loopback_certs();
    server_ = std::make_unique<testing::LoopbackServer>(certs_.leaf_cert_pem, certs_.leaf_key_pem);
    server_->server().Get("/secure", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"ok":true})", "application/json");
    });
    server_->start();
  }

  Outcome get_with(ClientOptions options) {
    auto client = HttpClient::create(std::move(options));
    if (!client) return Outcome::failure({TransportErrorKind::other, "no client"});
    return client->get(server_->base_url("https") + "/secure");
  }

  testcert::CertBundle certs_;
  std::unique_ptr<testing::LoopbackServer> server_;
};

TEST_F(HttpClientTlsTest, ThePinnedRootIsAccepted) {
  const auto outcome =
      get_with({.trust = Trust::pinned_root, .pinned_root_pem = certs_.ca_cert_pem});
  ASSERT_TRUE(outcome.ok()) << outcome.error().description;
  EXPECT_EQ(outcome.value().status, 200);
  EXPECT_EQ(outcome.value().body, R"({"ok":true})");
}

TEST_F(HttpClientTlsTest, AServerThatAcceptsButNeverAnswersTheHandshakeTimesOut) {
  testing::SilentListener listener;
  auto client = HttpClient::create({.trust = Trust::pinned_root,
                                    .pinned_root_pem = certs_.ca_cert_pem,
                                    .connect_timeout = std::chrono::milliseconds(2000),
                                    .total_timeout = std::chrono::milliseconds(300)});
  ASSERT_TRUE(client.has_value());
  const auto outcome = client->get("https://127.0.0.1:" + std::to_string(listener.port()) + "/");
  ASSERT_FALSE(outcome.ok());
  // Reached, just silent: slow, not unreachable.
  EXPECT_EQ(outcome.error().kind, TransportErrorKind::timeout);
}

TEST_F(HttpClientTlsTest, OtherRootsAreRefused) {
  const std::string other_ca = testcert::mint_loopback_certs().ca_cert_pem;
  struct Case {
    const char* name;
    ClientOptions options;
  };
  const Case cases[] = {
      {"a different pinned CA", {.trust = Trust::pinned_root, .pinned_root_pem = other_ca}},
      {"the system store", {.trust = Trust::system_store, .pinned_root_pem = ""}},
      {"an empty pinned root", {.trust = Trust::pinned_root, .pinned_root_pem = ""}},
      {"a pinned root that is not PEM",
       {.trust = Trust::pinned_root, .pinned_root_pem = "not a certificate"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = get_with(c.options);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, TransportErrorKind::other);
  }
}

}  // namespace
}  // namespace brisvane::net
