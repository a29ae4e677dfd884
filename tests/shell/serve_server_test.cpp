#include "shell/serve/serve_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <thread>

#include "shell/dispatcher.hpp"
#include "shell/program_commands.hpp"
#include "shell/serve/token.hpp"
#include "shell/shell_operations.hpp"

namespace brisvane::shell {
namespace {

using nlohmann::json;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Knows two paths; for others it gives nullopt, which the server answers with a 404.
std::optional<ui_assets::Asset> fixture_assets(std::string_view path) {
  if (path == "/index.html") {
    return ui_assets::Asset{"text/html; charset=utf-8",
                            "<!doctype html><html><head><title>B</title>"
                            "<script type=\"module\" src=\"/assets/index.js\"></script>"
                            "</head><body></body></html>"};
  }
  if (path == "/assets/index.js") return ui_assets::Asset{"text/javascript", "console.log(1);"};
  return std::nullopt;
}

// Collects the `data:` lines of one event stream until told to stop.
class EventStreamReader {
 public:
  EventStreamReader(int port, std::string token) {
    reading_ = std::async(std::launch::async, [this, port, token] {
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(std::chrono::seconds(20));
      client.Get("/bridge/events?token=" + token, [this](const char* data, size_t length) {
        std::lock_guard lock(mutex_);
        buffer_.append(data, length);
        if (buffer_.find(": connected\n\n") != std::string::npos) connected_ = true;
        for (auto end = buffer_.find("\n\n"); end != std::string::npos;
             end = buffer_.find("\n\n")) {
          const auto block = buffer_.substr(0, end);
          buffer_.erase(0, end + 2);
          if (block.starts_with("data: ")) events_.push_back(block.substr(6));
        }
        changed_.notify_all();
        return !stop_;
      });
      std::lock_guard lock(mutex_);
      ended_ = true;
      changed_.notify_all();
    });
  }
  ~EventStreamReader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
  }

  bool wait_connected() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return connected_ || ended_;
    }) && connected_;
  }
  std::vector<std::string> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20),
                      [&] { return events_.size() >= count || ended_; });
    return events_;
  }
  // Waits for the stream to end, as the server closes it.
  bool wait_ended() {
    return reading_.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string buffer_;
  std::vector<std::string> events_;
  bool connected_ = false;
  bool ended_ = false;
  bool stop_ = false;
  std::future<void> reading_;
};

class ServeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.attach(&window_calls_);
    ServeOptions options;
    options.token = kToken;
    options.page_config_script = "window.__BRISVANE_CONFIG__ = {\"project_id\":\"demo\"};";
    options.assets = fixture_assets;
    // Short, so a reader that has seen enough hears from the server soon and can hang up.
    options.heartbeat = std::chrono::milliseconds(200);
    server_ = std::make_unique<ServeServer>(dispatcher_, window_calls_, std::move(options));
    const auto bound = server_->bind(0);
    ASSERT_TRUE(bound.ok()) << bound.error();
    port_ = bound.value();
    serving_ = std::thread([this] { server_->run(); });
  }
  void TearDown() override {
    server_->stop();
    if (serving_.joinable()) serving_.join();
    window_.attach(nullptr);
  }

  // Each call makes a new client with its own connection. A read gives up after 20 seconds, so a
  // stuck server fails the test instead of hanging it.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(std::chrono::seconds(20));
    return c;
  }
  httplib::Result post_bridge(const json& message, const httplib::Headers& headers) {
    return client().Post("/bridge", headers, message.dump(), "application/json");
  }
  httplib::Headers token() { return {{"X-Brisvane-Token", kToken}}; }
  json shell_message(const char* name, int id = 1) {
    return {{"id", id}, {"kind", "shell"}, {"name", name}, {"args", json::object()}};
  }

  EventHub hub_;
  AppState app_;
  AttachedWindow window_;
  ServeWindowControl window_calls_;
  champions::ArtDownloads art_downloads_{champions::ArtDownloadOptions{""}, hub_};
  Dispatcher dispatcher_{
      program_commands({app_,
                        std::make_shared<const lcu::LcuConnector>(
                            platform::fixed_command_line_source(std::nullopt), ""),
                        hub_, window_, art_downloads_, {}}),
      shell_operations(window_), hub_};
  std::unique_ptr<ServeServer> server_;
  std::thread serving_;
  int port_ = 0;
};

TEST_F(ServeServerTest, ThePageNeedsNoTokenAndCarriesTheConfigFirst) {
  auto c = client();
  for (const char* path : {"/", "/index.html", "/?token=whatever"}) {
    const auto page = c.Get(path);
    ASSERT_TRUE(page) << path;
    EXPECT_EQ(page->status, 200);
    const auto config = page->body.find("<script>window.__BRISVANE_CONFIG__ = ");
    ASSERT_NE(config, std::string::npos) << page->body;
    EXPECT_LT(config, page->body.find("<script type=\"module\""));
  }
  const auto script = c.Get("/assets/index.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
  EXPECT_EQ(c.Get("/assets/missing.js")->status, 404);
}

TEST_F(ServeServerTest, BridgeEndpointsRefuseAMissingOrWrongToken) {
  // In turn: no header, an empty token, the first 16 digits of the right one, and a full-length
  // one with just the first digit changed. Comparing up to the shorter length, or comparing
  // lengths alone, would let one of them in.
  const std::vector<httplib::Headers> refused = {
      {},
      {{"X-Brisvane-Token", ""}},
      {{"X-Brisvane-Token", "0123456789abcdef"}},
      {{"X-Brisvane-Token", "f123456789abcdef0123456789abcdef"}}};
  for (const auto& headers : refused) {
    EXPECT_EQ(post_bridge(shell_message("app.version"), headers)->status, 403);
    EXPECT_EQ(client().Get("/bridge/window-calls", headers)->status, 403);
  }
  // The stream takes its token from the query, and the header does not replace it.
  EXPECT_EQ(client().Get("/bridge/events?token=wrong")->status, 403);
  EXPECT_EQ(client().Get("/bridge/events", token())->status, 403);
}

TEST_F(ServeServerTest, ForeignHostOrOriginIsRefused) {
  const auto p = std::to_string(port_);
  struct Case {
    std::string host;
    std::string origin;  // empty: none
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + p, "", 200},
      {"localhost:" + p, "http://localhost:" + p, 200},
      {"127.0.0.1:" + p, "http://127.0.0.1:" + p, 200},
      {"evil.example:" + p, "", 403},
      {"127.0.0.1", "", 403},
      {"127.0.0.1:1" + p, "", 403},
      {"127.0.0.1:" + p, "http://evil.example", 403},
      {"127.0.0.1:" + p, "null", 403},
      {"127.0.0.1:" + p, "https://127.0.0.1:" + p, 403},
      {"127.0.0.1:" + p, "http://127.0.0.1:" + p + ".evil.example", 403},
  };
  for (const auto& c : cases) {
    httplib::Headers headers = token();
    headers.emplace("Host", c.host);
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    // The token is right in each request, so a 403 comes from the Host or Origin, on the open page
    // as well as on the bridge.
    EXPECT_EQ(client().Get("/", headers)->status, c.status) << c.host << " " << c.origin;
    EXPECT_EQ(post_bridge(shell_message("app.version"), headers)->status, c.status)
        << c.host << " " << c.origin;
  }
}

TEST_F(ServeServerTest, ACommandMakesTheRoundTrip) {
  const auto answer = post_bridge(shell_message("app.version", 7), token());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(answer->body, R"({"id":7,"ok":true,"value":"1.0.68"})");

  // A body that is not JSON has no id to echo, so the answer carries null in its place.
  const auto bad = client().Post("/bridge", token(), "not json", "application/json");
  EXPECT_EQ(json::parse(bad->body), json({{"id", nullptr},
                                          {"ok", false},
                                          {"error", "malformed message: expected a JSON object"}}));
}

// Calls of both kinds, shell and command, land in one list. Each post waits for its answer before
// the next is sent, so the order is fixed.
TEST_F(ServeServerTest, WindowCallsAreListedInOrder) {
  post_bridge(shell_message("window.maximize"), token());
  post_bridge({{"id", 2}, {"kind", "command"}, {"name", "hide_main_window"}}, token());
  post_bridge(shell_message("window.start_dragging"), token());
  const auto calls = client().Get("/bridge/window-calls", token());
  ASSERT_TRUE(calls);
  EXPECT_EQ(json::parse(calls->body),
            json({"window.maximize", "hide_main_window", "window.start_dragging"}));
}

TEST_F(ServeServerTest, ABurstOfEventsReachesAStreamCompleteAndInOrder) {
  EventStreamReader reader(port_, kToken);
  // Emitting starts after the stream is open, so the first events cannot be missed for want of a
  // listener.
  ASSERT_TRUE(reader.wait_connected());
  constexpr int kBurst = 2000;
  for (int i = 0; i < kBurst; ++i) dispatcher_.events().emit("auto-status", {{"n", i}});
  const auto events = reader.wait_for(kBurst);
  // Checked first, since the loop indexes events up to kBurst. The number n gives each event its
  // place, so a lost, repeated or swapped one shows at the first index that differs.
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kBurst));
  for (int i = 0; i < kBurst; ++i) {
    ASSERT_EQ(events[i], json({{"event", "auto-status"}, {"payload", {{"n", i}}}}).dump()) << i;
  }
}

TEST_F(ServeServerTest, StopEndsOpenStreams) {
  EventStreamReader reader(port_, kToken);
  ASSERT_TRUE(reader.wait_connected());
  // TearDown calls stop() again after this, so a second call has to be harmless.
  server_->stop();
  EXPECT_TRUE(reader.wait_ended());
}

TEST(Token, RandomTokensAre32HexDigitsAndDiffer) {
  const auto a = random_token();
  const auto b = random_token();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(tokens_equal(*a, *a));
  EXPECT_FALSE(tokens_equal(*a, *b));
  EXPECT_FALSE(tokens_equal("", ""));
}

}  // namespace
}  // namespace brisvane::shell
