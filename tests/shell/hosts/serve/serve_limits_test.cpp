// Serve mode against clients that misbehave: idle and half-sent connections, bodies too big or
// unauthenticated, slow commands, event streams that are too many or never read.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "shell/bridge/event_hub.hpp"
#include "shell/hosts/serve/event_stream_reader.hpp"
#include "shell/hosts/serve/serve_server.hpp"

namespace brisvane::shell {
namespace {

using nlohmann::json;
using testing::EventStreamReader;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Answers {"name": "fast"} at once and holds {"name": "slow"} until released, so a test can keep
// commands in flight for as long as it likes.
class HeldBridge final : public Bridge {
 public:
  void handle(std::string_view message, Reply reply) override {
    const auto parsed = json::parse(message);
    const auto answer =
        json({{"id", parsed["id"]}, {"ok", true}, {"value", parsed["name"]}}).dump();
    if (parsed["name"] == "throw") throw std::runtime_error("a transport fault");
    if (parsed["name"] == "slow") {
      std::lock_guard lock(mutex_);
      held_.emplace_back(std::move(reply), answer);
      return;
    }
    reply(answer);
  }
  std::size_t held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  void release() {
    std::vector<std::pair<Reply, std::string>> held;
    {
      std::lock_guard lock(mutex_);
      held.swap(held_);
    }
    for (auto& [reply, answer] : held) reply(answer);
  }
  std::uint64_t add_listener(Listener listener) override {
    return hub_.add_listener(std::move(listener));
  }
  void remove_listener(std::uint64_t id) override { hub_.remove_listener(id); }
  util::EventSink& events() override { return hub_; }

 private:
  EventHub hub_;
  std::mutex mutex_;
  std::vector<std::pair<Reply, std::string>> held_;
};

// A plain TCP connection to the server, for requests no client library would send. Reads give
// up after 20 s, so a server that never answers fails the test instead of hanging it.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool send_text(std::string_view text) {
    while (!text.empty()) {
      const auto sent = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  // Everything until the server closes the connection (or the read limit passes).
  std::string read_to_end() {
    std::string text;
    char buffer[65536];
    for (;;) {
      const auto got = recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // Whether the server closed the connection, as opposed to the read limit passing.
  bool closed_by_server() {
    char byte = 0;
    return recv(fd_, &byte, 1, 0) == 0;
  }

 private:
  int fd_;
  bool connected_ = false;
};

class ServeLimitsTest : public ::testing::Test {
 protected:
  void start(ServeOptions options) {
    options.token = kToken;
    options.heartbeat = std::chrono::milliseconds(200);
    server_ = std::make_unique<ServeServer>(bridge_, window_calls_, std::move(options));
    const auto bound = server_->bind(0);
    ASSERT_TRUE(bound.ok()) << bound.error();
    port_ = bound.value();
    serving_ = std::thread([this] { server_->run(); });
  }
  void TearDown() override {
    bridge_.release();
    if (server_) server_->stop();
    if (serving_.joinable()) serving_.join();
  }

  // One bridge call by a client that waits at most `limit` for the answer.
  httplib::Result call(const char* name, int id, std::chrono::seconds limit) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(limit);
    return client.Post("/bridge", {{"X-Brisvane-Token", kToken}},
                       json({{"id", id}, {"kind", "shell"}, {"name", name}}).dump(),
                       "application/json");
  }
  std::string request_head(std::string_view line, std::string_view headers) {
    return std::string(line) + "\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n" +
           std::string(headers) + "\r\n";
  }

  HeldBridge bridge_;
  ServeWindowControl window_calls_;
  std::unique_ptr<ServeServer> server_;
  std::thread serving_;
  int port_ = 0;
};

TEST_F(ServeLimitsTest, ACallAnswersWhileManyConnectionsIdleAndStreamsAndCommandsAreOpen) {
  ServeOptions options;
  // Far longer than the call may take: the call must not be waiting for any of them to run out.
  options.header_limit = std::chrono::seconds(120);
  options.body_limit = std::chrono::seconds(120);
  options.threads = 2;
  start(std::move(options));

  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 200; ++i) {
    auto connection = std::make_unique<RawConnection>(port_);
    ASSERT_TRUE(connection->connected()) << i;
    // A third send nothing, a third half a header, a third a header and half its body.
    if (i % 3 == 1) connection->send_text("POST /bridge HTTP/1.1\r\nHost: 127");
    if (i % 3 == 2) {
      connection->send_text(
          request_head("POST /bridge HTTP/1.1",
                       std::string("X-Brisvane-Token: ") + kToken + "\r\nContent-Length: 100\r\n") +
          "{\"id\":");
    }
    idle.push_back(std::move(connection));
  }
  std::vector<std::unique_ptr<EventStreamReader>> streams;
  for (int i = 0; i < 20; ++i) {
    streams.push_back(std::make_unique<EventStreamReader>(port_, kToken));
  }
  for (auto& stream : streams) ASSERT_TRUE(stream->wait_connected());
  // More commands in flight than the server has threads.
  std::vector<std::future<httplib::Result>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::async(
        std::launch::async, [this, i] { return call("slow", 100 + i, std::chrono::seconds(60)); }));
  }

  const auto answer = call("fast", 1, std::chrono::seconds(60));
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"id":1,"ok":true,"value":"fast"})");

  // The held commands answer their own connections once they finish, in whatever order.
  while (bridge_.held() < slow.size()) std::this_thread::yield();
  bridge_.release();
  for (std::size_t i = 0; i < slow.size(); ++i) {
    const auto result = slow[i].get();
    ASSERT_TRUE(result) << i;
    EXPECT_EQ(json::parse(result->body)["id"], 100 + static_cast<int>(i));
  }
  // The streams still deliver.
  bridge_.events().emit("auto-status", {{"message", "still here"}});
  for (auto& stream : streams) EXPECT_EQ(stream->wait_for(1).size(), 1u);
}

TEST_F(ServeLimitsTest, RequestsAreRefusedBeforeTheirBodyIsRead) {
  start({});
  const std::string token = std::string("X-Brisvane-Token: ") + kToken + "\r\n";
  struct Case {
    std::string what;
    std::string head;  // sent alone: none of these bodies is ever sent
    std::string status_line;
  };
  const Case cases[] = {
      {"a body far over the cap",
       request_head("POST /bridge HTTP/1.1", token + "Content-Length: 1073741824\r\n"),
       "HTTP/1.1 413"},
      {"no token", request_head("POST /bridge HTTP/1.1", "Content-Length: 1000\r\n"),
       "HTTP/1.1 403"},
      {"a wrong token",
       request_head(
           "POST /bridge HTTP/1.1",
           "X-Brisvane-Token: f123456789abcdef0123456789abcdef\r\nContent-Length: 1000\r\n"),
       "HTTP/1.1 403"},
      {"a foreign Origin",
       request_head("POST /bridge HTTP/1.1",
                    token + "Origin: http://evil.example\r\nContent-Length: 1000\r\n"),
       "HTTP/1.1 403"},
      {"a foreign Host",
       "POST /bridge HTTP/1.1\r\nHost: evil.example\r\n" + token + "Content-Length: 1000\r\n\r\n",
       "HTTP/1.1 403"},
      {"a chunked body without a token",
       request_head("POST /bridge HTTP/1.1", "Transfer-Encoding: chunked\r\n"), "HTTP/1.1 403"},
      {"a body on a route that takes none",
       request_head("POST /index.html HTTP/1.1", "Content-Length: 1000\r\n"), "HTTP/1.1 404"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.send_text(c.head)) << c.what;
    const auto answer = connection.read_to_end();
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.what << ": " << answer;
    // The connection ends: its unread body cannot be told from the next request.
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what << ": " << answer;
  }
}

TEST_F(ServeLimitsTest, AChunkedBodyIsCutOffAtTheCap) {
  ServeOptions options;
  options.max_body_bytes = 4096;
  start(std::move(options));
  RawConnection connection(port_);
  std::string request =
      request_head("POST /bridge HTTP/1.1", std::string("X-Brisvane-Token: ") + kToken +
                                                "\r\nTransfer-Encoding: chunked\r\n");
  for (int i = 0; i < 5; ++i) request += "400\r\n" + std::string(1024, ' ') + "\r\n";
  ASSERT_TRUE(connection.send_text(request));
  const auto answer = connection.read_to_end();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
  EXPECT_EQ(bridge_.held(), 0u);
}

TEST_F(ServeLimitsTest, AConnectionSilentPastTheHeaderLimitIsClosed) {
  ServeOptions options;
  options.header_limit = std::chrono::milliseconds(300);
  start(std::move(options));
  for (const std::string sent : {std::string(), std::string("GET / HTTP/1.1\r\nHost: 1")}) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.send_text(sent));
    EXPECT_TRUE(connection.closed_by_server()) << sent;
  }
  // A kept-alive connection gets the same limit after its answer.
  RawConnection kept(port_);
  ASSERT_TRUE(kept.send_text(request_head("GET /missing HTTP/1.1", "")));
  const auto answer = kept.read_to_end();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 404")) << answer;
}

TEST_F(ServeLimitsTest, EventStreamsBeyondTheCapAreRefused) {
  ServeOptions options;
  options.max_event_streams = 3;
  start(std::move(options));
  std::vector<std::unique_ptr<EventStreamReader>> streams;
  for (int i = 0; i < 3; ++i) {
    streams.push_back(std::make_unique<EventStreamReader>(port_, kToken));
    ASSERT_TRUE(streams.back()->wait_connected()) << i;
  }
  httplib::Client client("127.0.0.1", port_);
  const auto refused = client.Get(std::string("/bridge/events?token=") + kToken);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  // The open ones are unharmed.
  bridge_.events().emit("auto-status", {{"message", "one"}});
  for (auto& stream : streams) EXPECT_EQ(stream->wait_for(1).size(), 1u);
}

TEST_F(ServeLimitsTest, AStreamWhoseClientDoesNotReadEndsAtItsByteBound) {
  ServeOptions options;
  options.max_queued_bytes = 1 << 20;
  start(std::move(options));
  RawConnection stalled(port_);
  ASSERT_TRUE(stalled.send_text(
      request_head("GET /bridge/events?token=" + std::string(kToken) + " HTTP/1.1", "")));
  // A stream that reads keeps getting everything.
  EventStreamReader reading(port_, kToken);
  ASSERT_TRUE(reading.wait_connected());

  // Far more than the socket buffers and the queue together hold, all distinct; in rounds the
  // reading client keeps up with, so only the stalled one falls behind.
  constexpr int kRounds = 128;
  constexpr int kPerRound = 16;
  const std::string filler(16 * 1024, 'x');
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kPerRound; ++i) {
      bridge_.events().emit("auto-status", {{"n", round * kPerRound + i}, {"message", filler}});
    }
    ASSERT_EQ(reading.wait_count((round + 1) * kPerRound),
              static_cast<std::size_t>((round + 1) * kPerRound));
  }

  const auto received = stalled.read_to_end();
  // Ended by the server with the stream's last chunk, well short of everything.
  EXPECT_TRUE(received.ends_with("\r\n0\r\n\r\n")) << received.substr(received.size() - 100);
  EXPECT_LT(received.size(), kRounds * kPerRound * filler.size() / 2);
}

TEST_F(ServeLimitsTest, AFailingCallEndsItsConnectionOnly) {
  start({});
  const auto failed = call("throw", 1, std::chrono::seconds(20));
  EXPECT_FALSE(failed);
  const auto answer = call("fast", 2, std::chrono::seconds(20));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, R"({"id":2,"ok":true,"value":"fast"})");
}

TEST_F(ServeLimitsTest, AnAnswerThatComesAfterTheServerIsGoneIsDropped) {
  start({});
  auto pending =
      std::async(std::launch::async, [this] { return call("slow", 1, std::chrono::seconds(20)); });
  while (bridge_.held() < 1) std::this_thread::yield();
  server_->stop();
  serving_.join();
  server_.reset();
  EXPECT_FALSE(pending.get());  // the client saw its connection end
  bridge_.release();            // answers into nothing, and must not touch the server
}

TEST_F(ServeLimitsTest, ConnectionsBeyondTheCapAreClosedAtOnce) {
  ServeOptions options;
  options.max_connections = 4;
  options.header_limit = std::chrono::seconds(120);
  start(std::move(options));
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawConnection>(port_));
    // A request answered shows the connection is accepted and counted.
    ASSERT_TRUE(held.back()->send_text(request_head("GET /missing HTTP/1.1", "")));
    char buffer[12] = {};
    ASSERT_EQ(recv(held.back()->fd(), buffer, sizeof buffer, MSG_WAITALL), 12) << i;
  }
  RawConnection over(port_);
  EXPECT_TRUE(over.closed_by_server());
  held.clear();
}

}  // namespace
}  // namespace brisvane::shell
