// The program's commands as the page reaches them in serve mode: HTTP to the bridge, events on the
// stream, icons through /art, against the League client simulator and a loopback Data Dragon.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "champions/fake_ddragon.hpp"
#include "platform/scoped_env.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"
#include "shell/hosts/serve/event_stream_reader.hpp"
#include "shell/hosts/serve/serve_server.hpp"
#include "shell/temp_dir.hpp"
#include "support/lcu_sim_process.hpp"

namespace brisvane::shell {
namespace {

namespace fs = std::filesystem;
using champions::testing::FakeDataDragon;
// Answers keep the order the program wrote their members in, so fixed records can be checked.
using json = nlohmann::ordered_json;
using testing::EventStreamReader;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// The members of `value` in the order it has them.
std::vector<std::string> keys_of(const json& value) {
  std::vector<std::string> keys;
  for (const auto& [key, member] : value.items()) keys.push_back(key);
  return keys;
}

// Everything serve mode assembles around the dispatcher, for one League client (or none).
class ServedProgram {
 public:
  ServedProgram(std::shared_ptr<const platform::CommandLineSource> client, std::string lcu_root,
                fs::path data_dir, std::string ddragon_base_url)
      : art_downloads_(champions::ArtDownloadOptions{std::move(ddragon_base_url)}, hub_),
        dispatcher_(program_commands({app_,
                                      std::make_shared<const lcu::LcuConnector>(
                                          std::move(client), std::move(lcu_root)),
                                      hub_, window_, art_downloads_, data_dir}),
                    shell_operations(window_, asset_urls_), hub_) {
    window_.attach(&window_calls_);
    ServeOptions options;
    options.token = kToken;
    options.data_dir = std::move(data_dir);
    // Short, so an event reader that has seen enough hears from the server soon and can hang up.
    options.heartbeat = std::chrono::milliseconds(200);
    server_ = std::make_unique<ServeServer>(dispatcher_, window_calls_, std::move(options));
    const auto bound = server_->bind(0);
    if (!bound) throw std::runtime_error(bound.error());
    port_ = bound.value();
    asset_urls_.attach([this](std::string_view path) { return server_->art_url(path); });
    serving_ = std::thread([this] { server_->run(); });
  }
  ~ServedProgram() {
    server_->stop();
    serving_.join();
    asset_urls_.attach(nullptr);
    window_.attach(nullptr);
  }

  int port() const { return port_; }

  // One message over POST /bridge; the answer message.
  json call(const std::string& kind, const std::string& name, const json& args) {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::seconds(30));
    const json message = {{"id", ++last_id_}, {"kind", kind}, {"name", name}, {"args", args}};
    const auto answer =
        client.Post("/bridge", {{"X-Brisvane-Token", kToken}}, message.dump(), "application/json");
    if (!answer || answer->status != 200) throw std::runtime_error("no bridge answer to " + name);
    return json::parse(answer->body);
  }
  json command(const std::string& name, const json& args = json::object()) {
    return call("command", name, args);
  }

  // GET of a URL on this server (as the page's <img> would); the body, or absent for non-200.
  std::optional<std::string> load(const std::string& url) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(port_);
    if (!url.starts_with(origin)) return std::nullopt;
    httplib::Client client("127.0.0.1", port_);
    const auto answer = client.Get(url.substr(origin.size()));
    if (!answer || answer->status != 200) return std::nullopt;
    return answer->body;
  }

 private:
  EventHub hub_;
  AppState app_;
  AttachedWindow window_;
  AssetUrls asset_urls_;
  ServeWindowControl window_calls_;
  champions::ArtDownloads art_downloads_;
  Dispatcher dispatcher_;
  std::unique_ptr<ServeServer> server_;
  std::thread serving_;
  int port_ = 0;
  int last_id_ = 0;
};

class ServeCommands : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  // Set before any thread of the fixture starts: changing the environment while the program's
  // threads read it is a data race, and no command may touch the real home anyway.
  const platform::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME",
                                                  (temp_.path() / "config").string()};
  const platform::testing::ScopedEnv home_{"HOME", (temp_.path() / "home").string()};
  FakeDataDragon ddragon_;
  testsupport::LcuSimProcess sim_;
  ServedProgram program_{sim_.command_line_source(), sim_.ca_pem(), temp_.path() / "data",
                         ddragon_.base_url()};
};

TEST_F(ServeCommands, PlayerAndChampionCommandsAnswerTheirShapes) {
  sim_.put_region({{"region", "eune"}, {"webRegion", "eune"}, {"locale", "en_GB"}});
  // The client's own field: a disabled solo queue must read as closed.
  sim_.put_queues(json::array({{{"id", 420}, {"queueAvailability", "PlatformDisabled"}},
                               {{"id", 440}, {"queueAvailability", "Available"}}}));
  sim_.penalty(300);

  struct Case {
    const char* name;
    std::function<void(const json& value)> check;
  };
  const Case cases[] = {
      {"get_riot_profile",
       [](const json& v) {
         EXPECT_EQ(keys_of(v), (std::vector<std::string>{
                                   "puuid", "game_name", "tag_line", "display_name",
                                   "summoner_level", "profile_icon_id", "region", "solo", "flex",
                                   "recent_champions", "recent_wins", "recent_losses"}));
         EXPECT_EQ(v["display_name"], "Brisvane Tester#EUW");
         EXPECT_EQ(v["region"], "eun1");
         EXPECT_EQ(keys_of(v["solo"]), (std::vector<std::string>{
                                           "tier", "division", "league_points", "wins", "losses"}));
         ASSERT_EQ(v["recent_champions"].size(), 5u);
         EXPECT_EQ(keys_of(v["recent_champions"][0]),
                   (std::vector<std::string>{"name", "games", "wins"}));
         EXPECT_GT(v["recent_wins"].get<int>() + v["recent_losses"].get<int>(), 0);
       }},
      {"get_ranked_queue_status",
       [](const json& v) { EXPECT_EQ(v.dump(), R"({"solo":false,"flex":true,"checked":true})"); }},
      {"get_latest_completed_match_result",
       [](const json& v) {
         EXPECT_EQ(keys_of(v),
                   (std::vector<std::string>{"game_id", "game_creation", "queue_id", "champion_id",
                                             "champion_name", "result"}));
         EXPECT_TRUE(v["result"] == "win" || v["result"] == "loss") << v;
       }},
      {"get_dodge_penalty",
       [](const json& v) {
         EXPECT_EQ(keys_of(v), (std::vector<std::string>{"active", "connected", "seconds",
                                                         "totalSeconds", "reason"}));
         EXPECT_EQ(v["active"], true);
         EXPECT_EQ(v["connected"], true);
         EXPECT_GT(v["seconds"].get<int>(), 280);
         EXPECT_LE(v["seconds"].get<int>(), 300);
         EXPECT_FALSE(v["reason"].get<std::string>().empty());
       }},
      {"get_champion_list",
       [](const json& v) {
         ASSERT_TRUE(v.is_array());
         const auto names = v.get<std::vector<std::string>>();
         EXPECT_GT(names.size(), 100u);
         EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
         EXPECT_EQ(std::count(names.begin(), names.end(), "None"), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = program_.command(c.name);
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    c.check(answer["value"]);
  }
}

TEST_F(ServeCommands, ClientCommandsRejectWithTheirTextsWhenTheProfileIsNotReady) {
  // An answer without a body is no summoner at all (an error object would be one).
  sim_.put_override("GET", "/lol-summoner/v1/current-summoner", 503, nullptr);
  sim_.put_queues({{"not", "a list"}});
  const std::pair<const char*, const char*> cases[] = {
      {"get_riot_profile", "Riot profile is not ready yet"},
      {"get_latest_completed_match_result", "Riot profile is not ready yet"},
      {"get_ranked_queue_status", "League queues response was not a list"},
  };
  for (const auto& [name, error] : cases) {
    const auto answer = program_.command(name);
    EXPECT_EQ(answer["ok"], false) << name;
    EXPECT_EQ(answer["error"], error) << name;
  }
}

TEST_F(ServeCommands, IconDownloadsReachTheEventStreamAndLoadThroughArt) {
  EventStreamReader reader(program_.port(), kToken);
  ASSERT_TRUE(reader.wait_connected());
  json champions = json::array();
  for (int i = 0; i < 20; ++i) {
    champions.push_back(
        {{"name", "Champion " + std::to_string(i)}, {"key", "Key" + std::to_string(i)}});
  }
  const json args = {{"version", "16.11.1"}, {"champions", champions}};

  // Nothing is cached yet: the answer comes at once, the icons follow as events.
  const auto first = program_.command("prepare_champion_art_cache", args);
  ASSERT_EQ(first["ok"], true) << first.dump();
  EXPECT_EQ(first["value"], json::object());
  const auto events = reader.wait_for(2);
  ASSERT_EQ(events.size(), 2u);
  const auto after_18 = json::parse(events[0]);
  const auto last = json::parse(events[1]);
  EXPECT_EQ(after_18["event"], "champion-art-cache-updated");
  EXPECT_EQ(after_18["payload"]["images"].size(), 18u);
  EXPECT_EQ(keys_of(last["payload"]), (std::vector<std::string>{"version", "images"}));
  EXPECT_EQ(last["payload"]["version"], "16.11.1");
  ASSERT_EQ(last["payload"]["images"].size(), 20u);

  // Each path the page receives turns into an address that loads the downloaded bytes.
  const std::string path = last["payload"]["images"]["Champion 7"];
  EXPECT_TRUE(path.ends_with("/champion-cache/16111/Key7.png")) << path;
  const auto url = program_.call("shell", "asset.file_url", {{"path", path}});
  ASSERT_EQ(url["ok"], true) << url.dump();
  EXPECT_EQ(program_.load(url["value"]),
            FakeDataDragon::icon_bytes("/cdn/16.11.1/img/champion/Key7.png"));

  // A second call finds every file and fetches nothing.
  ddragon_.clear();
  const auto second = program_.command("prepare_champion_art_cache", args);
  EXPECT_EQ(second["value"], last["payload"]["images"]);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(ddragon_.targets().empty());
}

TEST_F(ServeCommands, ArgumentsAreCheckedBeforeAnyHandlerRuns) {
  const std::tuple<const char*, json, const char*> cases[] = {
      {"prepare_champion_art_cache",
       {{"version", "16.11.1"}, {"champions", json::array({{{"name", "Ahri"}}})}},
       "invalid args `champions` for command `prepare_champion_art_cache`: expected an array of "
       "objects with string members"},
      {"prepare_champion_art_cache",
       {{"champions", json::array()}},
       "invalid args `version` for command `prepare_champion_art_cache`: missing required key "
       "`version`"},
      {"set_start_on_boot",
       {{"enabled", "yes"}},
       "invalid args `enabled` for command `set_start_on_boot`: expected a boolean"},
      {"cleanup_duplicate_uninstall_entries", json::object(),
       "invalid args `currentVersion` for command `cleanup_duplicate_uninstall_entries`: missing "
       "required key `currentVersion`"},
      {"open_url", {{"url", 7}}, "invalid args `url` for command `open_url`: expected a string"},
  };
  for (const auto& [name, args, error] : cases) {
    EXPECT_EQ(program_.command(name, args)["error"], error) << name;
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "data" / "champion-cache"));
}

TEST_F(ServeCommands, DesktopCommandsAnswerWithoutTouchingTheRealHome) {
  const auto entry = temp_.path() / "config" / "autostart" / "brisvane.desktop";

  EXPECT_EQ(program_.command("get_start_on_boot")["value"], false);
  for (int i = 0; i < 2; ++i) {
    const auto answer = program_.command("set_start_on_boot", {{"enabled", true}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["value"], nullptr);
  }
  EXPECT_EQ(program_.command("get_start_on_boot")["value"], true);
  ASSERT_TRUE(fs::is_regular_file(entry));
  std::ifstream in(entry);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\""),
            std::string::npos)
      << text;
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()),
            1);

  // Off twice: the second has nothing to remove and still answers null.
  for (int i = 0; i < 2; ++i) {
    const auto answer = program_.command("set_start_on_boot", {{"enabled", false}});
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["value"], nullptr);
  }
  EXPECT_EQ(program_.command("get_start_on_boot")["value"], false);
  EXPECT_FALSE(fs::exists(entry));

  const auto cleaned =
      program_.command("cleanup_duplicate_uninstall_entries", {{"currentVersion", "1.0.68"}});
  EXPECT_EQ(cleaned["ok"], true) << cleaned.dump();
  EXPECT_EQ(cleaned["value"], nullptr);
  // Only web, mail and phone links leave the program; a file address is refused unopened.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ms-settings:"}) {
    EXPECT_EQ(program_.command("open_url", {{"url", url}})["error"],
              "Only web, mail and phone links can be opened.")
        << url;
  }
}

TEST(ServeCommandsWithoutAClient, DodgePenaltyAnswersAndTheOthersReject) {
  testing::TempDir temp;
  ServedProgram program(platform::fixed_command_line_source(std::nullopt), "", temp.path() / "data",
                        "http://127.0.0.1:9");
  EXPECT_EQ(program.command("get_dodge_penalty"),
            json({{"id", 1}, {"ok", true}, {"value", {{"active", false}, {"connected", false}}}}));
  const std::pair<const char*, const char*> cases[] = {
      {"get_riot_profile", "League Client not found"},
      {"get_ranked_queue_status", "League Client not found"},
      {"get_latest_completed_match_result", "League Client not found"},
      {"get_champion_list", "LCU not found"},
  };
  for (const auto& [name, error] : cases) {
    const auto answer = program.command(name);
    EXPECT_EQ(answer["ok"], false) << name;
    EXPECT_EQ(answer["error"], error) << name;
  }
}

}  // namespace
}  // namespace brisvane::shell
