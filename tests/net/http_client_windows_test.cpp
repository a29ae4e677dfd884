// The WinHTTP client under Wine: against the simulator on the Linux side (HTTPS with its own CA,
// the pinned root) and against small loopback servers of the test's own.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <fstream>
#include <iterator>
#include <thread>

#include "net/http_client.hpp"
#include "windows/windows_env.hpp"

namespace brisvane::net {
namespace {

using wintest::given;
namespace asio = boost::asio;
using asio::ip::tcp;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A loopback server on its own thread: each connection's requests are read and answered by
// `answer` (which gets the raw request text); an empty answer means the server stays silent.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<std::string(const std::string&)> answer)
      : answer_(std::move(answer)),
        acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    boost::system::error_code ignored;
    tcp::socket poke(io_);
    poke.connect(acceptor_.local_endpoint(), ignored);
    thread_.join();
  }
  int port() const { return acceptor_.local_endpoint().port(); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
  }
  int connections() const { return connections_; }

 private:
  void serve() {
    std::vector<std::shared_ptr<tcp::socket>> held;
    while (!stopping_) {
      auto socket = std::make_shared<tcp::socket>(io_);
      boost::system::error_code error;
      acceptor_.accept(*socket, error);
      if (error || stopping_) break;
      ++connections_;
      held.push_back(socket);
      std::thread([this, socket] { handle(*socket); }).detach();
    }
    for (auto& s : held) {
      boost::system::error_code ignored;
      s->shutdown(tcp::socket::shutdown_both, ignored);
    }
  }
  void handle(tcp::socket& socket) {
    std::string buffer;
    for (;;) {
      boost::system::error_code error;
      const auto head_end =
          asio::read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n", error);
      if (error) return;
      std::size_t length = 0;
      const std::string head = buffer.substr(0, head_end);
      if (auto at = head.find("Content-Length: "); at != std::string::npos) {
        length = std::stoul(head.substr(at + 16));
      }
      if (buffer.size() < head_end + length) {
        asio::read(socket, asio::dynamic_buffer(buffer),
                   asio::transfer_exactly(head_end + length - buffer.size()), error);
        if (error) return;
      }
      const std::string request = buffer.substr(0, head_end + length);
      buffer.erase(0, head_end + length);
      const std::string body = answer_(request);
      if (body.empty()) {
        // Silent: hold the connection until the client gives up.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        return;
      }
      const std::string reply =
          "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nX-Reply: Yes\r\n"
          "Content-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body;
      asio::write(socket, asio::buffer(reply), error);
      if (error) return;
    }
  }

  std::function<std::string(const std::string&)> answer_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
};

TEST(WinHttp, MethodsHeadersAndBodiesArriveAndConnectionsAreReused) {
  LoopbackServer server([](const std::string& request) { return "echo:" + request; });
  auto client = HttpClient::create({});
  ASSERT_TRUE(client.has_value());
  struct Case {
    Method method;
    std::optional<std::string> body;
    std::string request_line;
  };
  const Case cases[] = {
      {Method::get, std::nullopt, "GET /a?x=1 HTTP/1.1"},
      {Method::post, std::string(R"({"a":1})"), "POST /a?x=1 HTTP/1.1"},
      {Method::patch, std::string("[]"), "PATCH /a?x=1 HTTP/1.1"},
      {Method::del, std::nullopt, "DELETE /a?x=1 HTTP/1.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request_line);
    Request request{c.method, server.url("/a?x=1"), {{"X-Custom", "Zoë"}}, c.body};
    const auto outcome = client->send(request);
    ASSERT_TRUE(outcome.ok()) << outcome.error().description;
    const auto& response = outcome.value();
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.headers.at("x-reply"), "Yes");
    EXPECT_EQ(response.body.rfind("echo:" + c.request_line + "\r\n", 0), 0u) << response.body;
    EXPECT_NE(response.body.find("X-Custom: Zo\xC3\xAB"), std::string::npos) << response.body;
    if (c.body) EXPECT_NE(response.body.find("\r\n\r\n" + *c.body), std::string::npos);
  }
  const auto json = client->send_json(Method::post, server.url("/j"), "{}");
  ASSERT_TRUE(json.ok());
  EXPECT_NE(json.value().body.find("Content-Type: application/json"), std::string::npos);
  EXPECT_EQ(server.connections(), 1);
}

TEST(WinHttp, HeaderValuesWithLineBreaksAreNeverSent) {
  LoopbackServer server([](const std::string&) { return std::string("x"); });
  auto client = HttpClient::create({});
  for (const auto& header : Headers{{"X-Evil", "a\r\nInjected: 1"}, {"X\nY", "v"}, {"", "v"}}) {
    const auto outcome = client->get(server.url("/"), {header});
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, TransportErrorKind::other);
  }
  EXPECT_EQ(server.connections(), 0);
}

TEST(WinHttp, ASilentServerTimesOutAndAClosedPortIsAConnectFailure) {
  LoopbackServer silent([](const std::string&) { return std::string(); });
  ClientOptions options;
  options.connect_timeout = std::chrono::milliseconds(1000);
  options.total_timeout = std::chrono::milliseconds(700);
  auto client = HttpClient::create(options);
  const auto slow = client->get(silent.url("/"));
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error().kind, TransportErrorKind::timeout) << slow.error().description;

  int closed_port = 0;
  {
    LoopbackServer gone([](const std::string&) { return std::string("x"); });
    closed_port = gone.port();
  }
  const auto refused = client->get("http://127.0.0.1:" + std::to_string(closed_port) + "/");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, TransportErrorKind::connect) << refused.error().description;

  const auto bad = client->get("not a url");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind, TransportErrorKind::other);
}

// The simulator serves HTTPS with a CA of its own; the runner names its port, token and CA file.
class PinnedRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (given(L"BRISVANE_TEST_SIM_PORT").empty()) GTEST_SKIP() << "run by run-under-wine.sh";
    url_ =
        "https://127.0.0.1:" + given(L"BRISVANE_TEST_SIM_PORT") + "/lol-gameflow/v1/gameflow-phase";
    auth_ = {{"Authorization", "Basic " + given(L"BRISVANE_TEST_SIM_AUTH")}};
  }
  std::string url_;
  Headers auth_;
};

TEST_F(PinnedRoot, ThePinnedRootIsTheOnlyTrustAnchor) {
  ClientOptions pinned;
  pinned.trust = Trust::pinned_root;
  pinned.pinned_root_pem = read_text(given(L"BRISVANE_TEST_SIM_CA"));
  auto client = HttpClient::create(pinned);
  const auto ok = client->get(url_, auth_);
  ASSERT_TRUE(ok.ok()) << ok.error().description << " (root of " << pinned.pinned_root_pem.size()
                       << " bytes from " << given(L"BRISVANE_TEST_SIM_CA") << ")";
  EXPECT_EQ(ok.value().status, 200);
  EXPECT_EQ(ok.value().body.front(), '"');
  // A second request rides the same connection and is checked again.
  ASSERT_TRUE(client->get(url_, auth_).ok());
  EXPECT_EQ(client->connections_opened(), 1);

  // Another root does not vouch for the simulator, and neither does the system's store.
  ClientOptions other = pinned;
  other.pinned_root_pem = read_text(given(L"BRISVANE_TEST_OTHER_CA"));
  const auto refused = HttpClient::create(other)->get(url_, auth_);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, TransportErrorKind::other) << refused.error().description;
  const auto system = HttpClient::create({})->get(url_, auth_);
  ASSERT_FALSE(system.ok());
  EXPECT_EQ(system.error().kind, TransportErrorKind::other) << system.error().description;

  ClientOptions empty;
  empty.trust = Trust::pinned_root;
  EXPECT_FALSE(HttpClient::create(empty)->get(url_).ok());
}

}  // namespace
}  // namespace brisvane::net
