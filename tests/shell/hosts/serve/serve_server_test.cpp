#include "shell/hosts/serve/serve_server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "shell/bridge/bridge_client.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"
#include "shell/hosts/serve/event_stream_reader.hpp"
#include "shell/hosts/serve/token.hpp"
#include "shell/temp_dir.hpp"
#include "util/percent_encoding.hpp"

namespace brisvane::shell {
namespace {

using nlohmann::json;
using testing::EventStreamReader;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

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
    options.data_dir = data_dir_;
    server_ = std::make_unique<ServeServer>(dispatcher_, window_calls_, std::move(options));
    const auto bound = server_->bind(0);
    ASSERT_TRUE(bound.ok()) << bound.error();
    port_ = bound.value();
    asset_urls_.attach([this](std::string_view path) { return server_->art_url(path); });
    serving_ = std::thread([this] { server_->run(); });
  }
  void TearDown() override {
    server_->stop();
    if (serving_.joinable()) serving_.join();
    asset_urls_.attach(nullptr);
    window_.attach(nullptr);
  }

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

  // With a space and URL punctuation, so addresses built from it must encode.
  testing::TempDir temp_;
  std::filesystem::path data_dir_ = temp_.path() / "data dir #1&%";
  EventHub hub_;
  AppState app_;
  AttachedWindow window_;
  AssetUrls asset_urls_;
  ServeWindowControl window_calls_;
  champions::ArtDownloads art_downloads_{champions::ArtDownloadOptions{""}, hub_};
  Dispatcher dispatcher_{
      program_commands({app_,
                        std::make_shared<const lcu::LcuConnector>(
                            platform::fixed_command_line_source(std::nullopt), ""),
                        hub_,
                        window_,
                        art_downloads_,
                        {}}),
      shell_operations(window_, asset_urls_), hub_};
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

TEST_F(ServeServerTest, ThePagesFilesGoOutUncompressedOverLoopback) {
  auto c = client();
  const httplib::Headers accepts_compression = {{"Accept-Encoding", "br, gzip, deflate"}};
  for (const char* path : {"/", "/assets/index.js"}) {
    const auto file = c.Get(path, accepts_compression);
    ASSERT_TRUE(file) << path;
    EXPECT_EQ(file->status, 200) << path;
    EXPECT_FALSE(file->has_header("Content-Encoding")) << path;
  }
  EXPECT_EQ(c.Get("/assets/index.js", accepts_compression)->body, "console.log(1);");
}

TEST_F(ServeServerTest, HeadAnswersTheHeaderOfGet) {
  auto c = client();
  const auto head = c.Head("/assets/index.js");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), "15");
  EXPECT_EQ(head->body, "");
  // The connection stays usable: no body bytes were left on it.
  EXPECT_EQ(c.Get("/assets/index.js")->body, "console.log(1);");
}

TEST_F(ServeServerTest, BridgeEndpointsRefuseAMissingOrWrongToken) {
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

  const auto bad = client().Post("/bridge", token(), "not json", "application/json");
  EXPECT_EQ(json::parse(bad->body), json({{"id", nullptr},
                                          {"ok", false},
                                          {"error", "malformed message: expected a JSON object"}}));
}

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
  ASSERT_TRUE(reader.wait_connected());
  constexpr int kBurst = 2000;
  for (int i = 0; i < kBurst; ++i) dispatcher_.events().emit("auto-status", {{"n", i}});
  const auto events = reader.wait_for(kBurst);
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kBurst));
  for (int i = 0; i < kBurst; ++i) {
    ASSERT_EQ(events[i], json({{"event", "auto-status"}, {"payload", {{"n", i}}}}).dump()) << i;
  }
}

TEST_F(ServeServerTest, StopEndsOpenStreams) {
  EventStreamReader reader(port_, kToken);
  ASSERT_TRUE(reader.wait_connected());
  server_->stop();
  EXPECT_TRUE(reader.wait_ended());
}

// Writes a cached icon and a file beside the cache; answers the icon's path.
std::filesystem::path cache_fixture(const std::filesystem::path& data_dir) {
  const auto folder = data_dir / "champion-cache" / "16111";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Ahri.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
  std::ofstream(data_dir / "settings.json", std::ios::binary) << "{\"secret\": true}";
  return folder / "Ahri.png";
}

std::string art_target(const std::string& path, const std::string& token) {
  return "/art?path=" + util::percent_encode_segment(path) +
         "&token=" + util::percent_encode_segment(token);
}

TEST_F(ServeServerTest, ArtServesCachedIconsToTheTokenOnly) {
  const auto icon = cache_fixture(data_dir_).string();
  const auto outside = (data_dir_ / "settings.json").string();
  struct Case {
    std::string what;
    std::string target;
    int status;
  };
  const Case cases[] = {
      {"no token", "/art?path=" + util::percent_encode_segment(icon), 403},
      {"a wrong token", art_target(icon, "f123456789abcdef0123456789abcdef"), 403},
      {"an empty token", art_target(icon, ""), 403},
      {"a file outside the cache", art_target(outside, kToken), 404},
      {"climbing out with dots",
       art_target((data_dir_ / "champion-cache" / "16111" / ".." / ".." / "settings.json").string(),
                  kToken),
       404},
      {"a relative path", art_target("champion-cache/16111/Ahri.png", kToken), 404},
      {"a folder", art_target((data_dir_ / "champion-cache" / "16111").string(), kToken), 404},
      {"no path", "/art?token=" + std::string(kToken), 404},
      {"the icon", art_target(icon, kToken), 200},
  };
  for (const auto& c : cases) {
    const auto answer = client().Get(c.target);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what;
    EXPECT_EQ(answer->body.find("secret"), std::string::npos) << c.what;
  }
  const auto icon_answer = client().Get(art_target(icon, kToken));
  EXPECT_EQ(icon_answer->body, std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(icon_answer->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(icon_answer->get_header_value("X-Content-Type-Options"), "nosniff");
}

TEST_F(ServeServerTest, FileUrlGivesAnAddressThatLoadsThroughArt) {
  const auto icon = cache_fixture(data_dir_).string();
  const auto answer = testing::shell_op(dispatcher_, "asset.file_url", {{"path", icon}});
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const std::string url = answer["value"];
  const std::string origin = "http://127.0.0.1:" + std::to_string(port_);
  ASSERT_TRUE(url.starts_with(origin + "/art?")) << url;
  // The data folder's space, "#", "&" and "%" travel encoded and come back as the same path.
  const auto loaded = client().Get(url.substr(origin.size()));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->status, 200);
  EXPECT_EQ(loaded->body, std::string("\x89PNG\r\n\x1a\n", 8));

  const auto relative =
      testing::shell_op(dispatcher_, "asset.file_url", {{"path", "champion-cache/16111/Ahri.png"}});
  EXPECT_EQ(relative,
            json({{"id", 1},
                  {"ok", false},
                  {"error", "Not an absolute file path: champion-cache/16111/Ahri.png"}}));
  EXPECT_EQ(testing::shell_op(dispatcher_, "asset.file_url")["error"],
            "invalid args `path` for command `asset.file_url`: missing required key `path`");
}

}  // namespace
}  // namespace brisvane::shell
