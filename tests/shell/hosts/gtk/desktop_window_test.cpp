// The real window under a virtual display with a window manager (openbox) and a tray host
// (trayer): run through run-under-xvfb.sh. A small bridge in the test answers the test page's
// messages (or hands them to the program's own bridge) and carries the page's reports back to the
// test thread.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/loopback_server.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"
#include "shell/hosts/gtk/desktop_shell.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"
#include "shell/hosts/gtk/virtual_desktop.hpp"
#include "util/json_read.hpp"

namespace brisvane::shell::desktop {
namespace {

using Json = util::Json;
using namespace std::chrono_literals;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

std::map<std::string, int> geometry_of(const std::string& window_id) {
  std::istringstream lines(sh("xdotool getwindowgeometry --shell " + window_id));
  std::map<std::string, int> values;
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return values;
}

// The main window's X id while it is mapped. The tray icon carries the same title, so the main
// window is told apart by its size.
std::optional<std::string> main_window_id() {
  std::istringstream ids(sh("xdotool search --onlyvisible --name '^Brisvane$' 2>/dev/null"));
  for (std::string id; std::getline(ids, id);) {
    if (geometry_of(id)["WIDTH"] >= 1000) return id;
  }
  return std::nullopt;
}

std::optional<Geometry> window_geometry() {
  const auto id = main_window_id();
  if (!id) return std::nullopt;
  auto g = geometry_of(*id);
  return Geometry{g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]};
}

// The tray icon embedded in trayer: the small window with the main window's title.
std::optional<Geometry> tray_icon() {
  std::istringstream ids(sh("xdotool search --onlyvisible --name '^Brisvane$'"));
  for (std::string id; std::getline(ids, id);) {
    auto g = geometry_of(id);
    if (g["WIDTH"] > 0 && g["WIDTH"] < 100)
      return Geometry{g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]};
  }
  return std::nullopt;
}

// The tray icon's menu while it is open.
std::optional<Geometry> tray_menu() {
  std::istringstream ids(sh(std::string("xdotool search --onlyvisible --name '^") +
                            program_invocation_short_name + "$'"));
  for (std::string id; std::getline(ids, id);) {
    auto g = geometry_of(id);
    if (g["X"] >= 0 && g["WIDTH"] >= 50 && g["HEIGHT"] < 200) {
      return Geometry{g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]};
    }
  }
  return std::nullopt;
}

void click(int x, int y, int button) {
  sh("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click " +
     std::to_string(button));
}

// The web processes this test started (WebKit names them WebKitWebProcess; /proc cuts it).
std::vector<pid_t> web_processes() {
  std::map<pid_t, pid_t> parent_of;
  std::map<pid_t, std::string> name_of;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_file(entry.path() / "stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    const pid_t pid = std::stoi(name);
    parent_of[pid] = parent;
    name_of[pid] = stat.substr(open + 1, close - open - 1);
  }
  std::vector<pid_t> found;
  for (const auto& [pid, name] : name_of) {
    if (!name.starts_with("WebKitWebProces")) continue;
    for (pid_t up = parent_of[pid]; up > 1; up = parent_of[up]) {
      if (up == ::getpid()) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

// Answers "ping" (from a worker thread, as real commands do), records "report" and opener calls.
// Given a program bridge, it hands every other message to it and passes its events on as well.
class TestBridge final : public Bridge, private util::EventSink {
 public:
  explicit TestBridge(Bridge* program = nullptr) : program_(program) {}
  ~TestBridge() override {
    for (auto& worker : workers_) worker.join();
  }

  void handle(std::string_view message, Reply reply) override {
    const auto parsed = util::parse_json(message);
    if (!parsed || !parsed->is_object()) {
      reply(Json{{"id", nullptr}, {"ok", false}, {"error", "malformed"}}.dump());
      return;
    }
    const Json id = parsed->value("id", Json());
    const std::string name = parsed->value("name", "");
    const Json args = parsed->value("args", Json::object());
    auto answer = [id](Json value) {
      return Json{{"id", id}, {"ok", true}, {"value", value}}.dump();
    };
    // A bridge failing on the main thread, inside WebKit's signal emission.
    if (name == "throw") throw std::runtime_error("secret-token-1234");
    if (name == "ping") {
      std::lock_guard guard(lock_);
      workers_.emplace_back([reply, answer, args] { reply(answer("pong " + args.dump())); });
      return;
    }
    if (program_ != nullptr && name != "report") return program_->handle(message, reply);
    {
      std::lock_guard guard(lock_);
      if (name == "report") reports_.push_back(args);
      if (name == "opener.open_url") opened_.push_back(args.value("url", ""));
      changed_.notify_all();
    }
    reply(answer(nullptr));
  }

  std::uint64_t add_listener(Listener listener) override {
    std::lock_guard guard(lock_);
    if (program_ != nullptr) program_listeners_[last_id_ + 1] = program_->add_listener(listener);
    listeners_[++last_id_] = std::move(listener);
    return last_id_;
  }
  void remove_listener(std::uint64_t id) override {
    std::lock_guard guard(lock_);
    if (const auto found = program_listeners_.find(id); found != program_listeners_.end()) {
      program_->remove_listener(found->second);
      program_listeners_.erase(found);
    }
    listeners_.erase(id);
  }
  util::EventSink& events() override { return *this; }

  // The first report of `kind` not yet taken, waiting up to `limit`.
  std::optional<Json> take_report(const std::string& kind, std::chrono::milliseconds limit = 15s) {
    std::unique_lock guard(lock_);
    std::optional<Json> found;
    changed_.wait_for(guard, limit, [&] {
      for (auto it = reports_.begin(); it != reports_.end(); ++it) {
        if (it->value("kind", "") == kind) {
          found = *it;
          reports_.erase(it);
          return true;
        }
      }
      return false;
    });
    return found;
  }

  void order(const std::string& action, Json args = Json::object()) {
    args["action"] = action;
    emit("do", args);
  }

  std::vector<std::string> opened() {
    std::lock_guard guard(lock_);
    return opened_;
  }

 private:
  void do_emit(std::string_view event, const util::OrderedJson& payload) noexcept override {
    const std::string message = util::OrderedJson{{"event", event}, {"payload", payload}}.dump();
    std::lock_guard guard(lock_);
    for (auto& [id, listener] : listeners_) listener(message);
  }

  Bridge* program_;
  std::map<std::uint64_t, std::uint64_t> program_listeners_;  // our id -> the program's
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Json> reports_;
  std::vector<std::string> opened_;
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t last_id_ = 0;
  std::vector<std::thread> workers_;
};

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    data_dir_ = std::filesystem::temp_directory_path() /
                ("brisvane-window-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    remove_leftovers(data_dir_);
    page_ = read_file(BRISVANE_TEST_PAGE);
    ASSERT_FALSE(page_.empty());
  }
  void TearDown() override { remove_leftovers(data_dir_); }

  DesktopOptions options() {
    DesktopOptions o;
    o.data_dir = data_dir_;
    o.page_config_script = R"(window.__TEST_CONFIG__ = {"from": "config"};)";
    o.assets = [this](std::string_view path) -> std::optional<ui_assets::Asset> {
      if (path == "/" || path == "/index.html") {
        return ui_assets::Asset{"text/html; charset=utf-8", page_};
      }
      return std::nullopt;
    };
    o.downloads_dir = data_dir_ / "Downloads";
    o.navigation_refused = [this](std::string_view uri) {
      std::lock_guard guard(refused_lock_);
      refused_.emplace_back(uri);
    };
    return o;
  }

  // Runs the window on this thread and `body` on another; closing the window ends the run.
  int with_window(TestBridge& bridge, const std::function<void(DesktopShell&)>& body) {
    auto created = DesktopShell::create(options());
    if (!created) {
      ADD_FAILURE() << created.error();
      return -1;
    }
    auto& shell = *created.value();
    std::thread driver([&] {
      body(shell);
      shell.window_control().close();
    });
    const int code = shell.run(bridge);
    ended_ = true;
    driver.join();
    ended_ = false;
    return code;
  }

  // Whether the run ended on its own within `limit`: for a body that ends it.
  bool ends(std::chrono::milliseconds limit = 20s) {
    return eventually([this] { return ended_.load(); }, limit);
  }

  std::vector<std::string> refused() {
    std::lock_guard guard(refused_lock_);
    return refused_;
  }

  std::filesystem::path data_dir_;
  std::string page_;
  std::atomic<bool> ended_{false};
  std::mutex refused_lock_;
  std::vector<std::string> refused_;
};

TEST_F(DesktopWindow, OpensAt1200By780AndRefusesToShrink) {
  TestBridge bridge;
  const int code = with_window(bridge, [&](DesktopShell&) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    std::optional<Geometry> at;
    ASSERT_TRUE(eventually([&] { return (at = window_geometry()).has_value(); }));
    EXPECT_EQ(at->width, 1200);
    EXPECT_EQ(at->height, 780);
    // Centred on the 1920 x 1080 screen (the tray panel may take a strip).
    EXPECT_NEAR(at->x, (1920 - 1200) / 2, 40);
    EXPECT_NEAR(at->y, (1080 - 780) / 2, 40);

    sh("xdotool windowsize " + *main_window_id() + " 800 500");
    // The page reports the size it is laid out at, after the resize requests were handled.
    bridge.order("size");
    const auto size = bridge.take_report("size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->value("width", 0), 1200);
    EXPECT_EQ(size->value("height", 0), 780);
    at = window_geometry();
    ASSERT_TRUE(at);
    EXPECT_EQ(at->width, 1200);
    EXPECT_EQ(at->height, 780);

    sh("import -window root '" + std::string(BRISVANE_ARTIFACTS_DIR) + "/desktop_window.png'");
  });
  EXPECT_EQ(code, 0);
}

TEST_F(DesktopWindow, CommandsRoundTripAndEventsReachThePageInOrder) {
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell&) {
    const auto loaded = bridge.take_report("loaded");
    ASSERT_TRUE(loaded);
    // The configuration script ran before the page's own.
    EXPECT_EQ((*loaded)["config"], (Json{{"from", "config"}}));

    bridge.order("ping");
    const auto pong = bridge.take_report("pong");
    ASSERT_TRUE(pong);
    EXPECT_EQ((*pong)["answer"],
              (Json{{"id", (*pong)["answer"]["id"]}, {"ok", true}, {"value", R"(pong {"n":41})"}}));

    // A burst far faster than one evaluation per event.
    constexpr int kBurst = 3000;
    for (int n = 0; n < kBurst; ++n) bridge.events().emit("burst", {{"n", n}, {"total", kBurst}});
    const auto burst = bridge.take_report("burst");
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->value("count", 0), kBurst);
    EXPECT_TRUE(burst->value("ordered", false));

    // The page still answers afterwards.
    bridge.order("ping");
    EXPECT_TRUE(bridge.take_report("pong"));
  });
}

TEST_F(DesktopWindow, LocalStorageSurvivesARestart) {
  {
    TestBridge bridge;
    with_window(bridge, [&](DesktopShell&) {
      const auto loaded = bridge.take_report("loaded");
      ASSERT_TRUE(loaded);
      EXPECT_TRUE((*loaded)["kept"].is_null());
      bridge.order("store", {{"value", "kept across runs"}});
      ASSERT_TRUE(bridge.take_report("stored"));
    });
  }
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell&) {
    const auto loaded = bridge.take_report("loaded");
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)["kept"], "kept across runs");
  });
}

// Quit ends the loop as closing the window does, so what the page stored just before is kept.
TEST_F(DesktopWindow, QuitFromTheTrayOrTheProcessBuiltInKeepsWhatThePageStored) {
  // Right-clicks the tray icon and picks "Quit Brisvane", the lower half of the menu, which pops
  // up as a window named after the program.
  const auto quit_from_tray_menu = [] {
    std::optional<Geometry> icon;
    ASSERT_TRUE(eventually([&] { return (icon = tray_icon()).has_value(); }));
    click(icon->x + icon->width / 2, icon->y + icon->height / 2, 3);
    std::optional<Geometry> menu;
    ASSERT_TRUE(eventually([&] { return (menu = tray_menu()).has_value(); }));
    click(menu->x + menu->width / 2, menu->y + menu->height * 3 / 4, 1);
  };
  struct Way {
    const char* name;
    int code;
    std::function<void(TestBridge&, DesktopShell&)> quit;
  };
  const Way ways[] = {
      {"the tray menu's Quit", 0, [&](TestBridge&, DesktopShell&) { quit_from_tray_menu(); }},
      {"the tray menu's Quit with the window hidden", 0,
       [&](TestBridge&, DesktopShell& shell) {
         ASSERT_TRUE(shell.window_control().hide().ok());
         ASSERT_TRUE(eventually([] { return !window_geometry().has_value(); }));
         quit_from_tray_menu();
       }},
      {"process.exit", 7,
       [](TestBridge& bridge, DesktopShell&) {
         bridge.order("invoke",
                      {{"kind", "shell"}, {"name", "process.exit"}, {"args", {{"code", 7}}}});
       }},
  };
  for (const auto& way : ways) {
    remove_leftovers(data_dir_);
    const std::string value = std::string("stored before ") + way.name;
    EventHub hub;
    AttachedWindow window;
    Dispatcher dispatcher(CommandTable{}, shell_operations(window), hub);
    TestBridge bridge(&dispatcher);
    auto created = DesktopShell::create(options());
    ASSERT_TRUE(created) << created.error();
    window.attach(&created.value()->window_control());
    std::thread driver([&] {
      [&] {
        ASSERT_TRUE(bridge.take_report("loaded"));
        bridge.order("store", {{"value", value}});
        ASSERT_TRUE(bridge.take_report("stored"));
        way.quit(bridge, *created.value());
      }();
      if (!ends()) {
        ADD_FAILURE() << way.name << " did not end the run";
        created.value()->window_control().close();
      }
    });
    const int code = created.value()->run(bridge);
    ended_ = true;
    driver.join();
    ended_ = false;
    window.attach(nullptr);
    EXPECT_EQ(code, way.code) << way.name;
    created.value().reset();

    TestBridge again;
    with_window(again, [&](DesktopShell&) {
      const auto loaded = again.take_report("loaded");
      ASSERT_TRUE(loaded);
      EXPECT_EQ((*loaded)["kept"], value) << way.name;
    });
  }
}

TEST_F(DesktopWindow, ABridgeThatThrowsRejectsThePagesCallAndTheWindowGoesOn) {
  TestBridge bridge;
  std::string logged;
  with_window(bridge, [&](DesktopShell&) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    ::testing::internal::CaptureStderr();
    bridge.order("invoke", {{"kind", "command"}, {"name", "throw"}});
    const auto invoked = bridge.take_report("invoked");
    logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(invoked);
    EXPECT_EQ((*invoked)["ok"], false) << *invoked;
    EXPECT_NE((*invoked)["error"].get<std::string>().find("could not be handled"),
              std::string::npos)
        << *invoked;

    bridge.order("ping");
    EXPECT_TRUE(bridge.take_report("pong"));
  });
  EXPECT_NE(logged.find("a message from the page failed with std::runtime_error"),
            std::string::npos)
      << logged;
  // Only the kind of failure is logged, never its text.
  EXPECT_EQ(logged.find("secret-token"), std::string::npos) << logged;
}

TEST_F(DesktopWindow, APageWhoseWebProcessDiesIsLoadedAgainAndAnswersAgain) {
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell&) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    bridge.order("store", {{"value", "before the crash"}});
    ASSERT_TRUE(bridge.take_report("stored"));
    const auto web = web_processes();
    ASSERT_EQ(web.size(), 1u);
    ASSERT_EQ(::kill(web.front(), SIGKILL), 0);

    // A new web process, the page loaded in it, and the bridge both ways.
    const auto loaded = bridge.take_report("loaded");
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)["kept"], "before the crash");
    const auto now = web_processes();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now.front(), web.front());
    bridge.order("ping");
    EXPECT_TRUE(bridge.take_report("pong"));
  });
}

// The system's low-memory monitor as GLib listens for it, on the private system bus the test
// environment started.
class LowMemoryMonitor {
 public:
  LowMemoryMonitor() {
    GError* error = nullptr;
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    bus_ = g_dbus_connection_new_for_address_sync(
        address == nullptr ? "" : address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus_ == nullptr) {
      ADD_FAILURE() << "no private system bus: " << error->message;
      g_error_free(error);
      return;
    }
    GVariant* owned = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", kName, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &error);
    if (owned == nullptr) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    g_variant_unref(owned);
  }
  ~LowMemoryMonitor() {
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  // 50 is the lowest level GLib passes on ("low": free caches).
  void warn() {
    if (bus_ == nullptr) return;
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/LowMemoryMonitor", kName,
                                  "LowMemoryWarning", g_variant_new("(y)", 50), nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  static constexpr const char* kName = "org.freedesktop.LowMemoryMonitor";
  GDBusConnection* bus_ = nullptr;
};

TEST_F(DesktopWindow, ALowMemoryWarningHasThePageLetGoAndWebKitReleaseItsMemory) {
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell& shell) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    // The window finds the monitor on its own once it is on the bus, so it is warned until the
    // page hears of it.
    LowMemoryMonitor monitor;
    std::optional<Json> heard;
    for (int tries = 0; tries < 50 && !heard; ++tries) {
      monitor.warn();
      heard = bridge.take_report("pressure", 300ms);
    }
    EXPECT_TRUE(heard) << "the page never heard of the warning";

    // Asked directly, the web process answers once WebKit's own release has run.
    std::promise<bool> relieved;
    shell.relieve_memory_pressure([&relieved](bool released) { relieved.set_value(released); });
    auto answer = relieved.get_future();
    ASSERT_EQ(answer.wait_for(15s), std::future_status::ready);
    EXPECT_TRUE(answer.get()) << "WebKit's release did not run";
    EXPECT_TRUE(bridge.take_report("pressure"));
    // And the page goes on.
    bridge.order("ping");
    EXPECT_TRUE(bridge.take_report("pong"));
  });
}

TEST_F(DesktopWindow, HideAndShowKeepSizeAndPosition) {
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell& shell) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    ASSERT_TRUE(eventually([] { return window_geometry().has_value(); }));
    const std::string id = *main_window_id();
    sh("xdotool windowmove " + id + " 100 60 windowsize " + id + " 1300 820");
    std::optional<Geometry> before;
    ASSERT_TRUE(eventually([&] {
      before = window_geometry();
      return before && before->x == 100 && before->width == 1300;
    })) << (before ? ::testing::PrintToString(*before) : "unmapped");

    auto& window = shell.window_control();
    // Hiding waits for the tray icon to be embedded.
    ASSERT_TRUE(eventually([&] { return window.hide().ok(); }));
    EXPECT_TRUE(eventually([] { return !window_geometry().has_value(); }));
    window.show();
    std::optional<Geometry> after;
    EXPECT_TRUE(eventually([&] { return (after = window_geometry()) && *after == *before; }))
        << "before " << *before << ", after " << (after ? ::testing::PrintToString(*after) : "-");

    // Hiding a minimised window, then showing it, brings it back un-minimised.
    window.minimize();
    ASSERT_TRUE(window.hide().ok());
    window.show();
    EXPECT_TRUE(eventually([&] { return (after = window_geometry()) && *after == *before; }));
  });
}

TEST_F(DesktopWindow, MaximiseIsReportedToThePage) {
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell& shell) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    auto& window = shell.window_control();
    window.toggle_maximize();
    EXPECT_TRUE(eventually([&] { return window.is_maximized(); }));
    std::optional<Json> resized;
    EXPECT_TRUE(eventually([&] {
      resized = bridge.take_report("resized", 100ms);
      return resized && (*resized)["payload"] == Json{{"maximized", true}};
    }));
    window.unmaximize();
    EXPECT_TRUE(eventually([&] { return !window.is_maximized(); }));
  });
}

TEST_F(DesktopWindow, ATrayLeftClickShowsTheHiddenWindow) {
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell& shell) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    ASSERT_TRUE(eventually([] { return window_geometry().has_value(); }));
    ASSERT_TRUE(eventually([&] { return shell.window_control().hide().ok(); }));
    ASSERT_TRUE(eventually([] { return !window_geometry().has_value(); }));
    // The icon embedded in trayer: the small window with the same title.
    std::optional<std::map<std::string, int>> icon;
    std::istringstream ids(sh("xdotool search --onlyvisible --name '^Brisvane$'"));
    for (std::string id; std::getline(ids, id);) {
      auto g = geometry_of(id);
      if (g["WIDTH"] > 0 && g["WIDTH"] < 100) icon = g;
    }
    ASSERT_TRUE(icon) << "the tray icon is not embedded";
    const int x = (*icon)["X"] + (*icon)["WIDTH"] / 2;
    const int y = (*icon)["Y"] + (*icon)["HEIGHT"] / 2;
    sh("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    EXPECT_TRUE(eventually([] { return window_geometry().has_value(); }));
  });
}

TEST_F(DesktopWindow, NavigationAwayAndNewWindowLinksStayOutOfTheWindow) {
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell&) {
    ASSERT_TRUE(bridge.take_report("loaded"));

    bridge.order("navigate");
    EXPECT_TRUE(eventually([&] {
      const auto r = refused();
      return std::find(r.begin(), r.end(), "https://example.invalid/") != r.end();
    }));

    // target=_blank https: handed to the system opener; file: and a link the page handled: not.
    for (const char* link : {"blank-file", "handled", "blank-https"}) {
      bridge.order("click", {{"link", link}});
      ASSERT_TRUE(bridge.take_report("clicked")) << link;
    }
    EXPECT_TRUE(eventually([&] { return !bridge.opened().empty(); }));
    EXPECT_EQ(bridge.opened(), std::vector<std::string>{"https://example.invalid/page?q=%27x%27"});

    // Still the same page, still answering.
    bridge.order("ping");
    EXPECT_TRUE(bridge.take_report("pong"));
    EXPECT_FALSE(bridge.take_report("loaded", 0ms));
  });
}

TEST_F(DesktopWindow, AFileThePageSavesLandsInTheDownloadFolderBesideAnEarlierOne) {
  const auto folder = data_dir_ / "Downloads";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "log.txt") << "earlier";
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell&) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    bridge.order("save", {{"name", "../log.txt"}, {"text", "line one\nline two\n"}});
    const auto saved = bridge.take_report("saved");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(
        eventually([&] { return read_file(folder / "log (1).txt") == "line one\nline two\n"; }));
    EXPECT_EQ(read_file(folder / "log.txt"), "earlier");
    EXPECT_TRUE(refused().empty());
  });
}

TEST_F(DesktopWindow, CachedIconsLoadFromTheArtSchemeAndNothingElseDoes) {
  namespace fs = std::filesystem;
  // A folder with a space and URL punctuation, so the address must carry it encoded.
  const fs::path folder = data_dir_ / "champion-cache" / "16 11#1";
  fs::create_directories(folder);
  fs::copy_file(BRISVANE_TEST_ICON, folder / "Ahri.png");
  fs::copy_file(BRISVANE_TEST_ICON, data_dir_ / "outside.png");
  fs::create_symlink(data_dir_ / "outside.png", folder / "Leak.png");

  const std::pair<fs::path, bool> cases[] = {
      {folder / "Ahri.png", true},     {data_dir_ / "outside.png", false},
      {folder / "Leak.png", false},    {folder / ".." / ".." / "outside.png", false},
      {folder / "Missing.png", false},
  };
  TestBridge bridge;
  with_window(bridge, [&](DesktopShell&) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    for (const auto& [path, loads] : cases) {
      const std::string url = art_file_url(path.string());
      bridge.order("image", {{"url", url}});
      const auto image = bridge.take_report("image");
      ASSERT_TRUE(image) << url;
      EXPECT_EQ((*image)["url"], url);
      EXPECT_EQ((*image)["loaded"], loads) << path;
      if (loads) {
        EXPECT_EQ((*image)["width"], 16) << path;
      }
    }
  });
}

TEST_F(DesktopWindow, AnIconDownloadedForThePageLoadsInTheWindow) {
  // A Data Dragon stand-in that answers every icon with a real 16-pixel image.
  brisvane::testing::LoopbackServer ddragon;
  const std::string icon = read_file(BRISVANE_TEST_ICON);
  ddragon.server().Get(".*", [&icon](const httplib::Request&, httplib::Response& res) {
    res.set_content(icon, "image/png");
  });
  ddragon.start();

  // The program's own bridge, as the window runs it, without a League client.
  EventHub hub;
  AppState app;
  AttachedWindow window;
  AssetUrls asset_urls;
  asset_urls.attach(&art_file_url);
  champions::ArtDownloads downloads(champions::ArtDownloadOptions{ddragon.base_url()}, hub);
  Dispatcher dispatcher(
      program_commands({app,
                        std::make_shared<const lcu::LcuConnector>(
                            platform::fixed_command_line_source(std::nullopt), ""),
                        hub, window, downloads, data_dir_}),
      shell_operations(window, asset_urls), hub);
  TestBridge bridge(&dispatcher);

  with_window(bridge, [&](DesktopShell&) {
    ASSERT_TRUE(bridge.take_report("loaded"));
    const Json champions = Json::array({{{"name", "Ahri"}, {"key", "Ahri"}}});
    bridge.order("art",
                 {{"name", "Ahri"}, {"args", {{"version", "16.11.1"}, {"champions", champions}}}});
    const auto art = bridge.take_report("art");
    ASSERT_TRUE(art);
    EXPECT_EQ((*art)["answer"]["value"], Json::object()) << *art;
    EXPECT_EQ((*art)["event"]["version"], "16.11.1");
    EXPECT_EQ((*art)["event"]["images"]["Ahri"],
              (data_dir_ / "champion-cache" / "16111" / "Ahri.png").string());
    EXPECT_TRUE((*art)["url"]["value"].get<std::string>().starts_with(kArtOrigin)) << *art;
    EXPECT_EQ((*art)["loaded"], true) << *art;
    EXPECT_EQ((*art)["width"], 16);
  });
  asset_urls.attach(nullptr);
}

// Waits for the window manager and the tray host that run-under-xvfb.sh started, and starts a
// private system bus, where the window looks for the system's low-memory monitor.
class VirtualDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string problem = wait_for_virtual_desktop(std::chrono::seconds(10));
    ASSERT_TRUE(problem.empty()) << problem;
    FILE* daemon = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    ASSERT_NE(daemon, nullptr);
    char address[512] = {};
    char pid[32] = {};
    const bool read = std::fgets(address, sizeof address, daemon) != nullptr &&
                      std::fgets(pid, sizeof pid, daemon) != nullptr;
    ::pclose(daemon);
    ASSERT_TRUE(read) << "dbus-daemon printed no address";
    address[std::strcspn(address, "\n")] = '\0';
    bus_pid_ = std::atoi(pid);
    // Before any window is built: GLib reads it once, when it first looks at the system bus.
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address, 1);
  }
  void TearDown() override {
    if (bus_pid_ > 0) ::kill(bus_pid_, SIGTERM);
  }

 private:
  pid_t bus_pid_ = 0;
};

const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new VirtualDesktop);

}  // namespace
}  // namespace brisvane::shell::desktop
