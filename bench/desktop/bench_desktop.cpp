// Measures the desktop window. The program's own page and a bare one-line page are measured side
// by side in the same run, each in a fresh process with the same window, web view settings and
// display: the proportional memory (PSS) of each process of the tree and in all once the page is
// idle, the CPU time the tree uses over a while idle with the window showing and then hidden, and
// the time from process start to the page's first paint, with medians over several rounds and the
// ratios. Then the bridge round trip and the event throughput into a small page.
// With --long, the program's page also polls the League client simulator for a while, has the
// champion picker opened and closed repeatedly, and is measured again after each, and after a
// memory-pressure notification. Run on a display (see README.md).

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "champions/art_download.hpp"
#include "lcu/lcu_connector.hpp"
#include "platform/process_command_lines.hpp"
#include "shell/bridge/asset_urls.hpp"
#include "shell/bridge/attached_window.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/bridge/event_hub.hpp"
#include "shell/commands/app_state.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"
#include "shell/hosts/gtk/desktop_shell.hpp"
#include "shell/hosts/gtk/page_scripts.hpp"
#include "shell/program/page_config.hpp"
#include "shell/program/service_configs.hpp"
#include "shell/program/settings.hpp"
#include "support/lcu_sim_process.hpp"
#include "support/temp_dir.hpp"
#include "util/json_read.hpp"

namespace {

using namespace brisvane;
using util::Json;
using util::OrderedJson;
namespace desktop = shell::desktop;

// The bare page: one line, nothing else to load, and a receiver that takes the shell's events
// and drops them, as the program's page takes them. Without one the shell would find the page
// still loading and try again every few milliseconds for as long as it stays open.
constexpr const char* kBarePage =
    R"html(<!doctype html><html><head><meta charset="utf-8"><script>window.__brisvaneReceive = () => {};</script></head><body style="background:#010A13;color:#F0E6C0"><h1>Brisvane</h1></body></html>)html";

// A small page for the bridge figures.
constexpr const char* kBridgePage = R"html(<!doctype html><html><head><meta charset="utf-8"><script>
  let id = 1;
  const call = (name, args) => window.webkit.messageHandlers.bridge.postMessage(
      { id: id++, kind: 'command', name, args });
  const report = (args) => call('bench.report', args);
  let burst = null;
  const frames = () => {
    if (burst) {
      const now = performance.now();
      burst.maxGap = Math.max(burst.maxGap, now - burst.lastFrame);
      burst.lastFrame = now;
    }
    requestAnimationFrame(frames);
  };
  window.__brisvaneReceive = async (m) => {
    if (m.event === 'round-trips') {
      // The page's clock is coarse (about 1 ms), so each sample is the mean of ten calls.
      const times = [];
      for (let i = 0; i < m.payload.count; ++i) {
        const start = performance.now();
        for (let j = 0; j < 10; ++j) await call('ping', {});
        times.push((performance.now() - start) / 10);
      }
      report({ kind: 'round-trips', times });
    } else if (m.event === 'burst') {
      if (!burst) burst = { start: performance.now(), count: 0, maxGap: 0, lastFrame: performance.now() };
      if (++burst.count === m.payload.total) {
        report({ kind: 'burst', ms: performance.now() - burst.start, maxGap: burst.maxGap });
        burst = null;
      }
    }
  };
  requestAnimationFrame(frames);
</script></head><body style="background:#010A13;color:#F0E6C0"><h1>Brisvane</h1></body></html>)html";

// Run at document start in front of either page. It reports the first frame painted with the
// page's content and the first painted with its interface in place (each the first animation
// frame after the one in which it was found: that frame's paint has happened by then), then takes
// tasks from the benchmark one at a time: the picker opens go through the page's own controls, as
// a player's clicks would.
constexpr const char* kProbeScript = R"js((() => {
  const post = (name, args) => window.webkit.messageHandlers.bridge.postMessage(
      { id: 0, kind: 'command', name, args: args || {} });
  const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
  const until = async (test, what) => {
    const end = performance.now() + 20000;
    for (;;) {
      const found = test();
      if (found) return found;
      if (performance.now() > end) throw new Error('timed out waiting for ' + what);
      await new Promise((done) => setTimeout(done, 50));
    }
  };
  // The program's page has content once something is rendered into its root; the bare page, once
  // its body has an element.
  const shown = () => {
    const root = document.getElementById('root');
    return root ? root.firstElementChild : document.querySelector('body > :not(script)');
  };
  // The interface is in place once the root's content is React's own: the page's document may
  // carry a static copy of the window's frame, marked data-static-shell, which React's first
  // render replaces. The bare page has no interface of its own: its content is all of it.
  const interfaceShown = () => shown() && !document.querySelector('[data-static-shell]');
  // Each open dialog closed as a player would: first-run setup through "Explore app first",
  // any other with Escape.
  const closeDialogs = async () => {
    for (let i = 0; i < 5 && document.querySelector('[role=dialog]'); ++i) {
      const explore = [...document.querySelectorAll('[role=dialog] button')]
          .find((b) => b.textContent.trim() === 'Explore app first');
      if (explore) {
        explore.click();
      } else {
        document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      }
      await frame();
    }
  };
  const openPicker = async (times) => {
    await closeDialogs();
    const opens = [];
    for (let i = 0; i < times; ++i) {
      const slot = await until(() => document.querySelector('button.db-slot-main'), 'a draft slot');
      const start = performance.now();
      slot.click();
      await until(() => document.querySelectorAll('[data-testid=champion-picker] button').length > 10,
                  'the picker');
      await frame();
      opens.push(performance.now() - start);
      await frame();
      const close = await until(() => document.querySelector(
          'button[aria-label="Close champion picker"]'), 'the close button');
      close.click();
      await until(() => !document.querySelector('[data-testid=champion-picker]'),
                  'the picker to close');
    }
    return opens;
  };
  const serve = async () => {
    for (;;) {
      const answer = await post('bench.next');
      const task = answer && answer.value;
      if (!task || task.do === 'stop') return;
      try {
        const opens = task.do === 'picker' ? await openPicker(task.times) : [];
        if (task.do === 'dismiss') {
          // The dialog opens a moment after the page has found the League client.
          const end = performance.now() + 3000;
          while (!document.querySelector('[role=dialog]') && performance.now() < end) await frame();
          await closeDialogs();
        }
        await post('bench.report', { kind: 'done', opens });
      } catch (e) {
        await post('bench.report', { kind: 'done', error: String(e) });
      }
    }
  };
  // Each waits for the frame after the one in which its content was found, and reports the time
  // since navigation start; the interface's report comes last, then tasks are served.
  const watch = (test, report, then) => {
    const check = () => {
      if (test()) {
        requestAnimationFrame(() => {
          post('bench.report', { kind: report, pageMs: performance.now() });
          then();
        });
      } else {
        requestAnimationFrame(check);
      }
    };
    requestAnimationFrame(check);
  };
  watch(shown, 'painted', () => {});
  watch(interfaceShown, 'interface', serve);
})();
)js";

// Answers the benchmark's own calls (bench.*, and ping for the bridge figures) and passes every
// other message to the program's bridge when there is one.
class BenchBridge final : public shell::Bridge, private util::EventSink {
 public:
  explicit BenchBridge(shell::Bridge* program = nullptr) : program_(program) {}

  void handle(std::string_view message, Reply reply) override {
    const auto parsed = util::parse_json(message);
    const std::string name = parsed ? parsed->value("name", "") : "";
    const Json id = parsed ? parsed->value("id", Json()) : Json();
    auto answer = [id](Json value) {
      return Json{{"id", id}, {"ok", true}, {"value", value}}.dump();
    };
    if (name == "bench.report") {
      std::lock_guard guard(lock_);
      reports_.push_back((*parsed)["args"]);
      changed_.notify_all();
      reply(answer("ok"));
    } else if (name == "bench.next") {
      std::lock_guard guard(lock_);
      waiting_.push_back([reply = std::move(reply), answer](Json task) { reply(answer(task)); });
      hand_out();
    } else if (program_ != nullptr) {
      program_->handle(message, std::move(reply));
    } else {
      reply(answer("pong"));
    }
  }
  std::uint64_t add_listener(Listener listener) override {
    if (program_ != nullptr) return program_->add_listener(std::move(listener));
    std::lock_guard guard(lock_);
    listeners_[++last_] = std::move(listener);
    return last_;
  }
  void remove_listener(std::uint64_t id) override {
    if (program_ != nullptr) return program_->remove_listener(id);
    std::lock_guard guard(lock_);
    listeners_.erase(id);
  }
  util::EventSink& events() override { return program_ != nullptr ? program_->events() : *this; }

  // The page's next report of `kind`; waits for it.
  Json take(const std::string& kind) {
    std::unique_lock guard(lock_);
    Json found;
    changed_.wait(guard, [&] {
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

  // Hands `task` to the page's probe when it next asks.
  void give(Json task) {
    std::lock_guard guard(lock_);
    tasks_.push_back(std::move(task));
    hand_out();
  }

 private:
  // Called with the lock held.
  void hand_out() {
    while (!tasks_.empty() && !waiting_.empty()) {
      waiting_.front()(tasks_.front());
      waiting_.pop_front();
      tasks_.pop_front();
    }
  }
  void do_emit(std::string_view event, const OrderedJson& payload) noexcept override {
    const std::string message = OrderedJson{{"event", event}, {"payload", payload}}.dump();
    std::lock_guard guard(lock_);
    for (auto& [id, listener] : listeners_) listener(message);
  }

  shell::Bridge* program_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Json> reports_;
  std::deque<Json> tasks_;
  std::deque<std::function<void(Json)>> waiting_;
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t last_ = 0;
};

// Seconds since boot at which this process started.
double process_start_seconds() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: starttime in clock ticks
  return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double uptime_seconds() {
  std::ifstream uptime("/proc/uptime");
  double seconds = 0;
  uptime >> seconds;
  return seconds;
}

int parent_of(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  if (text.empty()) return -1;
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string state;
  int ppid = -1;
  fields >> state >> ppid;
  return ppid;
}

// The memory (kB) of this process and every descendant, by process name ("program" for this one),
// with "total": "pss", the proportional set size, which the goals are stated in, and "anon", the
// anonymous memory (heaps, the script engine, decoded images; no file pages). Shared library pages
// are divided among every process that maps them, so other WebKit processes running on the
// machine at the same time move the PSS figures; the anonymous ones do not depend on them.
// This process and every descendant.
std::set<int> process_tree() {
  std::set<int> tree{getpid()};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const int pid = std::stoi(name);
      if (!tree.count(pid) && tree.count(parent_of(pid))) grew = tree.insert(pid).second || grew;
    }
  }
  return tree;
}

// The name the figures give a process of the tree: "program" for this one, "web" and "network"
// for WebKit's, else the kernel's name.
std::string process_name(int pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  // The kernel keeps the first 15 characters of a process name.
  if (pid == getpid()) return "program";
  if (name.rfind("WebKitWebProces", 0) == 0) return "web";
  if (name.rfind("WebKitNetworkPr", 0) == 0) return "network";
  return name;
}

// The CPU time (user and system, seconds) each process of the tree has used so far.
std::map<int, double> tree_cpu_seconds() {
  std::map<int, double> used;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (int pid : process_tree()) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    if (text.empty()) continue;
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    for (int i = 3; i <= 15; ++i) {  // fields 14 and 15: utime and stime in clock ticks
      fields >> field;
      if (i == 14) utime = std::stod(field);
      if (i == 15) stime = std::stod(field);
    }
    used[pid] = (utime + stime) / tick;
  }
  return used;
}

// The CPU seconds the tree uses over `ms` from now, by process name and in all ("total"): a
// process that started meanwhile counts from 0, one that ended meanwhile is left out.
Json tree_cpu_over(int ms) {
  const auto before = tree_cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  Json used = Json::object();
  double total = 0;
  for (const auto& [pid, seconds] : tree_cpu_seconds()) {
    const auto was = before.find(pid);
    const double spent = seconds - (was == before.end() ? 0.0 : was->second);
    const std::string name = process_name(pid);
    used[name] = used.value(name, 0.0) + spent;
    total += spent;
  }
  used["total"] = total;
  return used;
}

Json tree_memory_kb() {
  const std::set<int> tree = process_tree();
  Json pss = Json::object();
  Json anon = Json::object();
  long pss_total = 0;
  long anon_total = 0;
  for (int pid : tree) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long pss_kb = 0;
    long anon_kb = 0;
    for (std::string line; std::getline(rollup, line);) {
      if (line.rfind("Pss:", 0) == 0) pss_kb = std::stol(line.substr(4));
      if (line.rfind("Anonymous:", 0) == 0) anon_kb = std::stol(line.substr(10));
    }
    const std::string name = process_name(pid);
    pss[name] = pss.value(name, 0L) + pss_kb;
    anon[name] = anon.value(name, 0L) + anon_kb;
    pss_total += pss_kb;
    anon_total += anon_kb;
  }
  pss["total"] = pss_total;
  anon["total"] = anon_total;
  return Json{{"pss", pss}, {"anon", anon}};
}

// Records the tree's memory now as `where` (PSS) and `where`_anon.
void measure_tree(Json& figures, const std::string& where) {
  Json memory = tree_memory_kb();
  figures[where] = std::move(memory["pss"]);
  figures[where + "_anon"] = std::move(memory["anon"]);
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

struct ChildOptions {
  std::string page;  // "bare", "app" or "bridge"
  std::optional<std::filesystem::path> settings;
  int settle_ms = 16000;
  int poll_ms = 0;  // the long run's polling time; 0: no long run
  int picker_opens = 20;
  int pressure_ms = 0;
  int cpu_ms = 30000;  // the idle CPU's measuring time, showing and again hidden; 0: not measured
};

// One window, measured; prints one line "figures {...}" on standard output.
int run_child(const ChildOptions& child) {
  // As the program's main does, before any thread starts.
  mallopt(M_ARENA_MAX, 2);
  desktop::prepare_process_for_web_views();
  auto loaded = shell::load_settings(child.settings);
  if (!loaded) {
    std::fprintf(stderr, "bench-desktop: %s\n", loaded.error().c_str());
    return 1;
  }
  shell::Settings settings = loaded.value();
  // A random name, not the process id: runs in PID namespaces of their own share ids and /tmp.
  // WebKit may still be writing storage into it at the end, which leaves only a leftover in the
  // temporary folder, never a failed run.
  const testsupport::TempDir data_folder("brisvane-desktop-bench-");
  const auto& data_dir = data_folder.path();
  settings.data_dir = data_dir;

  // The program's own parts, as the program builds them; only the app page uses them.
  shell::EventHub events;
  shell::AppState app;
  shell::AttachedWindow window;
  shell::AssetUrls asset_urls;
  std::unique_ptr<champions::ArtDownloads> art_downloads;
  std::unique_ptr<shell::Dispatcher> dispatcher;
  desktop::DesktopOptions options;
  options.data_dir = data_dir;
  if (child.page == "app") {
    const auto connector = std::make_shared<const lcu::LcuConnector>(
        platform::system_command_line_source(), settings.lcu_root_certificate);
    art_downloads = std::make_unique<champions::ArtDownloads>(
        champions::ArtDownloadOptions{settings.ddragon_base_url}, events);
    dispatcher = std::make_unique<shell::Dispatcher>(
        shell::program_commands({app, connector, events, window, *art_downloads, data_dir,
                                 shell::cloud_config(settings),
                                 shell::google_sign_in_config(settings),
                                 shell::riot_config(settings)}),
        shell::shell_operations(window, asset_urls), events);
    options.page_config_script = shell::page_config_script(settings) + "\n" + kProbeScript;
  } else {
    const std::string page = child.page == "bridge" ? kBridgePage : kBarePage;
    options.assets = [page](std::string_view path) -> std::optional<ui_assets::Asset> {
      if (path == "/" || path == "/index.html") {
        return ui_assets::Asset{"text/html; charset=utf-8", page};
      }
      return std::nullopt;
    };
    if (child.page == "bare") options.page_config_script = kProbeScript;
  }
  auto created = desktop::DesktopShell::create(std::move(options));
  if (!created) {
    std::fprintf(stderr, "%s\n", created.error().c_str());
    return 1;
  }
  auto& shell = *created.value();
  window.attach(&shell.window_control());
  asset_urls.attach(&desktop::art_file_url);
  BenchBridge bridge(dispatcher.get());
  int failed = 0;
  std::thread driver([&] {
    Json figures;
    if (child.page == "bridge") {
      bridge.events().emit("round-trips", {{"count", 20}});  // warm-up
      bridge.take("round-trips");
      bridge.events().emit("round-trips", {{"count", 200}});
      std::vector<double> times = bridge.take("round-trips")["times"];
      figures["round_trip_p50_ms"] = percentile(times, 0.5);
      figures["round_trip_p95_ms"] = percentile(times, 0.95);
      constexpr int kEvents = 20000;
      const auto start = std::chrono::steady_clock::now();
      for (int n = 0; n < kEvents; ++n) {
        bridge.events().emit("burst", {{"n", n}, {"total", kEvents}});
      }
      const Json burst = bridge.take("burst");
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      figures["events_per_second"] = kEvents / seconds;
      figures["longest_frame_gap_ms"] = burst.value("maxGap", 0.0);
    } else {
      const Json painted = bridge.take("painted");
      figures["paint_ms"] = (uptime_seconds() - process_start_seconds()) * 1000;
      figures["page_paint_ms"] = painted.value("pageMs", 0.0);
      // On the page's clock, from the first paint's arrival: the two reports may come in together.
      const Json shown = bridge.take("interface");
      const double after_paint = shown.value("pageMs", 0.0) - painted.value("pageMs", 0.0);
      figures["interface_ms"] = figures.value("paint_ms", 0.0) + after_paint;
      figures["page_interface_ms"] = shown.value("pageMs", 0.0);
      // The first-run setup dialog a fresh profile opens with is closed, as the player would close
      // it: the idle figures are those of the window a returning player keeps open.
      bridge.give({{"do", "dismiss"}});
      bridge.take("done");
      std::this_thread::sleep_for(std::chrono::milliseconds(child.settle_ms));
      measure_tree(figures, "idle");
      if (child.cpu_ms > 0) {
        figures["cpu_showing"] = tree_cpu_over(child.cpu_ms);
        // Hidden as the tray's "hide" hides it; where no tray is showing, minimised instead.
        auto& control = shell.window_control();
        const bool hidden = control.hide().ok();
        if (!hidden) control.minimize();
        figures["cpu_hidden_how"] = hidden ? "hidden" : "minimised";
        // A moment for the page to learn that it is not visible.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        figures["cpu_hidden"] = tree_cpu_over(child.cpu_ms);
        control.show();
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
      if (child.poll_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(child.poll_ms));
        measure_tree(figures, "after_poll");
        bridge.give({{"do", "picker"}, {"times", child.picker_opens}});
        const Json done = bridge.take("done");
        if (done.contains("opens") && !done["opens"].empty()) {
          figures["picker_open_ms"] = percentile(done["opens"].get<std::vector<double>>(), 0.5);
        }
        if (done.contains("error")) {
          std::fprintf(stderr, "bench-desktop: the picker opens failed: %s\n",
                       done.value("error", "").c_str());
          failed = 1;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        measure_tree(figures, "after_picker");
        // A memory-pressure notification, as the system's low-memory warning gives the window;
        // measured once the web process has answered and what it returned has settled.
        std::promise<bool> relieved;
        shell.relieve_memory_pressure([&relieved](bool released) { relieved.set_value(released); });
        if (!relieved.get_future().get()) {
          std::fprintf(stderr, "bench-desktop: WebKit's own memory release did not run\n");
          failed = 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(child.pressure_ms));
        measure_tree(figures, "after_pressure");
      }
      bridge.give({{"do", "stop"}});
    }
    std::printf("figures %s\n", figures.dump().c_str());
    std::fflush(stdout);
    shell.window_control().close();
  });
  const int code = shell.run(bridge);
  driver.join();
  asset_urls.attach(nullptr);
  window.attach(nullptr);
  dispatcher.reset();
  art_downloads.reset();
  return code != 0 ? code : failed;
}

// Runs this program again as a child with `args`; its figures, or null when it failed.
Json child_figures(const std::vector<std::string>& args) {
  std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return nullptr;
  Json figures = nullptr;
  char line[65536];
  while (std::fgets(line, sizeof line, out) != nullptr) {
    const std::string_view text(line);
    if (text.rfind("figures ", 0) == 0) {
      if (auto parsed = util::parse_json(text.substr(8))) figures = *parsed;
    }
  }
  const int status = pclose(out);
  if (status != 0) {
    std::fprintf(stderr, "bench-desktop: %s ended with status %d\n", command.c_str(), status);
    return nullptr;
  }
  return figures;
}

double mb(double kb) {
  return kb / 1024;
}

// "program 80.1 MB, web 78.0 MB, ..., total 191.0 MB"
std::string pss_line(const Json& figures) {
  std::string line;
  for (const auto& [name, kb] : figures.items()) {
    if (name == "total") continue;
    char text[96];
    std::snprintf(text, sizeof text, "%s %.1f MB, ", name.c_str(), mb(kb.get<double>()));
    line += text;
  }
  char text[64];
  std::snprintf(text, sizeof text, "total %.1f MB", mb(figures.value("total", 0.0)));
  return line + text;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of `key` within `where` of each round's figures, in MB.
double median_mb(const std::vector<Json>& rounds, const std::string& where,
                 const std::string& key) {
  std::vector<double> values;
  for (const auto& r : rounds) {
    if (r.contains(where)) values.push_back(mb(r[where].value(key, 0.0)));
  }
  return median(values);
}

// The median of `key` within `where` of each round's figures, as it is.
double median_within(const std::vector<Json>& rounds, const std::string& where,
                     const std::string& key) {
  std::vector<double> values;
  for (const auto& r : rounds) {
    if (r.contains(where)) values.push_back(r[where].value(key, 0.0));
  }
  return median(values);
}

// "program 0.12 s, web 0.40 s, ..., total 0.61 s"
std::string cpu_line(const Json& figures) {
  std::string line;
  for (const auto& [name, seconds] : figures.items()) {
    if (name == "total") continue;
    char text[96];
    std::snprintf(text, sizeof text, "%s %.2f s, ", name.c_str(), seconds.get<double>());
    line += text;
  }
  char text[64];
  std::snprintf(text, sizeof text, "total %.2f s", figures.value("total", 0.0));
  return line + text;
}

double median_of(const std::vector<Json>& rounds, const std::string& key) {
  std::vector<double> values;
  for (const auto& r : rounds) values.push_back(r.value(key, 0.0));
  return median(values);
}

const char* verdict(bool met) {
  return met ? "met" : "missed";
}

struct ParentOptions {
  int rounds = 5;
  int settle_ms = 16000;
  int poll_seconds = 0;  // the long run's polling time; 0: no long run
  int picker_opens = 20;
  // From the web process's answer to the notification to the measure: as long as the idle figure
  // settles, since the collector's sweep and the allocator return pages over some seconds more.
  int pressure_ms = 16000;
  int cpu_ms = 30000;
};

std::string write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
  return path.string();
}

// Starts the Data Dragon stand-in on a free loopback port; its pid and base address.
std::optional<std::pair<pid_t, std::string>> start_ddragon(const std::filesystem::path& dir) {
  const auto port_file = dir / "ddragon-port";
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string script =
        std::string(BRISVANE_SOURCE_DIR) + "/tools/ddragon-stub/ddragon-stub.mjs";
    const std::string port_path = port_file.string();
    std::freopen("/dev/null", "w", stdout);
    execlp("node", "node", script.c_str(), "--port", "0", "--port-file", port_path.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(port_file);
    std::string port;
    if (std::getline(in, port) && !port.empty()) {
      return std::make_pair(pid, "http://127.0.0.1:" + port);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return std::nullopt;
}

int run_parent(const ParentOptions& parent) {
  const testsupport::TempDir folder("brisvane-desktop-bench-run-");
  const auto& dir = folder.path();
  testsupport::LcuSimProcess sim(testsupport::LcuSimProcess::Launch::as_client);
  // A game in progress: the client a player leaves the window open beside.
  sim.phase("InProgress");
  const auto ddragon = start_ddragon(dir);
  if (!ddragon) {
    std::fprintf(stderr, "bench-desktop: the Data Dragon stand-in did not start\n");
    return 1;
  }
  const std::string ca = write_file(dir / "ca.pem", sim.ca_pem());
  // The hosted services are unreachable on purpose: the page runs as a guest, and its direct
  // reads of the announcement fail at once on a closed loopback port instead of waiting.
  const std::string settings = write_file(
      dir / "settings.json", OrderedJson{{"lcu_root_certificate_file", ca},
                                         {"ddragon_base_url", ddragon->second},
                                         {"docstore_base_url", "http://127.0.0.1:9"},
                                         {"identity_base_url", "http://127.0.0.1:9"},
                                         {"token_base_url", "http://127.0.0.1:9"},
                                         {"companion_base_url", "http://127.0.0.1:9"},
                                         {"asset_mirror_base_url", "http://127.0.0.1:9"},
                                         {"update_manifest_url", "http://127.0.0.1:9/latest.json"}}
                                 .dump(2));

  const std::string settle = std::to_string(parent.settle_ms);
  const std::string cpu = std::to_string(parent.cpu_ms);
  std::vector<Json> bare;
  std::vector<Json> page;
  int failures = 0;
  for (int round = 0; round < parent.rounds; ++round) {
    // Alternating, so drift in the machine's load falls on both alike.
    const bool app_first = round % 2 == 1;
    {
      for (const bool app : {app_first, !app_first}) {
        const Json figures =
            app ? child_figures({"--child", "app", "--settings", settings, "--settle-ms", settle,
                                 "--cpu-ms", cpu})
                : child_figures({"--child", "bare", "--settle-ms", settle, "--cpu-ms", cpu});
        if (figures.is_null()) {
          ++failures;
          continue;
        }
        (app ? page : bare).push_back(figures);
        std::printf(
            "round %d %s: first paint %.0f ms (%.0f ms after navigation), interface %.0f ms (%.0f "
            "ms after navigation), PSS %s\n",
            round + 1, app ? "page" : "bare", figures.value("paint_ms", 0.0),
            figures.value("page_paint_ms", 0.0), figures.value("interface_ms", 0.0),
            figures.value("page_interface_ms", 0.0), pss_line(figures["idle"]).c_str());
        if (figures.contains("cpu_showing")) {
          std::printf("round %d %s: CPU over %.0f s showing: %s; %s: %s\n", round + 1,
                      app ? "page" : "bare", parent.cpu_ms / 1000.0,
                      cpu_line(figures["cpu_showing"]).c_str(),
                      figures.value("cpu_hidden_how", "").c_str(),
                      cpu_line(figures["cpu_hidden"]).c_str());
        }
        std::fflush(stdout);
      }
    }
  }
  if (bare.empty() || page.empty()) {
    std::fprintf(stderr, "bench-desktop: no figures\n");
    kill(ddragon->first, SIGTERM);
    waitpid(ddragon->first, nullptr, 0);
    return 1;
  }

  std::printf("\nmedians of %zu bare and %zu page rounds, idle %.0f s after the first paint\n",
              bare.size(), page.size(), parent.settle_ms / 1000.0);
  std::printf("%-24s %10s %10s %10s %8s\n", "", "bare", "page", "page-bare", "ratio");
  const auto row = [&](const char* label, double b, double p, const char* unit) {
    std::printf("%-24s %7.1f %s %7.1f %s %7.1f %s %8.2f\n", label, b, unit, p, unit, p - b, unit,
                b > 0 ? p / b : 0.0);
  };
  for (const auto& [kind, where] :
       std::vector<std::pair<std::string, std::string>>{{"PSS", "idle"}, {"anon", "idle_anon"}}) {
    for (const auto& [process, key] :
         std::vector<std::pair<std::string, std::string>>{{"program", "program"},
                                                          {"web process", "web"},
                                                          {"network", "network"},
                                                          {"tree", "total"}}) {
      row((kind + " " + process).c_str(), median_mb(bare, where, key), median_mb(page, where, key),
          "MB");
    }
  }
  const double bare_paint = median_of(bare, "paint_ms");
  const double page_paint = median_of(page, "paint_ms");
  row("start to first paint", bare_paint, page_paint, "ms");
  row("start to interface", median_of(bare, "interface_ms"), median_of(page, "interface_ms"), "ms");
  row("navigation to paint", median_of(bare, "page_paint_ms"), median_of(page, "page_paint_ms"),
      "ms");
  row("navigation to interface", median_of(bare, "page_interface_ms"),
      median_of(page, "page_interface_ms"), "ms");

  if (parent.cpu_ms > 0) {
    // CPU seconds over the measuring time, and the share of one core they are.
    const double over = parent.cpu_ms / 1000.0;
    for (const auto& [label, where] : std::vector<std::pair<std::string, std::string>>{
             {"showing", "cpu_showing"}, {"hidden", "cpu_hidden"}}) {
      for (const auto& [process, key] :
           std::vector<std::pair<std::string, std::string>>{{"program", "program"},
                                                            {"web process", "web"},
                                                            {"network", "network"},
                                                            {"tree", "total"}}) {
        const double b = median_within(bare, where, key);
        const double p = median_within(page, where, key);
        std::printf("%-24s %8.2f s %8.2f s %8.2f s   (%% of a core: bare %.2f, page %.2f)\n",
                    ("CPU " + label + " " + process).c_str(), b, p, p - b, 100 * b / over,
                    100 * p / over);
      }
    }
  }

  const double web_gap = median_mb(page, "idle", "web") - median_mb(bare, "idle", "web");
  const double tree_ratio = median_mb(page, "idle", "total") / median_mb(bare, "idle", "total");
  if (parent.cpu_ms > 0) {
    const double showing =
        100 * median_within(page, "cpu_showing", "total") / (parent.cpu_ms / 1000.0);
    std::printf("\ngoal: the tree idle with the window showing <= 1%% of a core: %s (%.2f %%)\n",
                verdict(showing <= 1), showing);
  }
  std::printf(
      "\ngoals: web process <= bare + 10 MB: %s (%+.1f MB); tree <= 1.1x bare: %s "
      "(%.2fx); first paint <= bare + 50 ms: %s (%+.0f ms; the interface %+.0f ms)\n",
      verdict(web_gap <= 10), web_gap, verdict(tree_ratio <= 1.1), tree_ratio,
      verdict(page_paint - bare_paint <= 50), page_paint - bare_paint,
      median_of(page, "interface_ms") - bare_paint);

  if (parent.poll_seconds > 0) {
    std::printf("\nlong run: %d s of polling the simulator, then %d picker opens\n",
                parent.poll_seconds, parent.picker_opens);
    std::fflush(stdout);
    const Json figures =
        child_figures({"--child", "app", "--settings", settings, "--settle-ms", settle, "--poll-ms",
                       std::to_string(parent.poll_seconds * 1000), "--picker-opens",
                       std::to_string(parent.picker_opens), "--pressure-ms",
                       std::to_string(parent.pressure_ms), "--cpu-ms", "0"});
    if (figures.is_null()) {
      ++failures;
    } else {
      const auto figure = [&](const std::string& where, const char* key) {
        return mb(figures[where].value(key, 0.0));
      };
      const auto total = [&](const std::string& where) { return figure(where, "total"); };
      for (const std::string where : {"idle", "after_poll", "after_picker", "after_pressure"}) {
        const std::string anon = where + "_anon";
        std::printf(
            "%-16s tree %7.1f MB (%+.1f), web process %7.1f MB; anon: tree %7.1f MB (%+.1f), "
            "web process %7.1f MB\n",
            where.c_str(), total(where), total(where) - total("idle"), figure(where, "web"),
            total(anon), total(anon) - total("idle_anon"), figure(anon, "web"));
      }
      std::printf("picker open (click to cards painted): median %.0f ms\n",
                  figures.value("picker_open_ms", 0.0));
      const double growth = total("after_pressure") - total("idle");
      std::printf(
          "goal: no growth (tree within 5 MB of idle after a memory-pressure "
          "notification): %s (%+.1f MB)\n",
          verdict(growth <= 5), growth);
    }
  }

  const Json link = child_figures({"--child", "bridge"});
  if (link.is_null()) {
    ++failures;
  } else {
    std::printf("\nbridge round trip: p50 %.3f ms, p95 %.3f ms (200 samples of 10 calls)\n",
                link.value("round_trip_p50_ms", 0.0), link.value("round_trip_p95_ms", 0.0));
    std::printf("events into the page: %.0f events/s, longest frame gap %.1f ms\n",
                link.value("events_per_second", 0.0), link.value("longest_frame_gap_ms", 0.0));
  }
  kill(ddragon->first, SIGTERM);
  waitpid(ddragon->first, nullptr, 0);
  return failures == 0 ? 0 : 1;
}

int number_after(const std::vector<std::string_view>& args, std::size_t& i) {
  if (i + 1 >= args.size()) {
    std::fprintf(stderr, "bench-desktop: %.*s needs a number\n", static_cast<int>(args[i].size()),
                 args[i].data());
    std::exit(2);
  }
  return std::atoi(std::string(args[++i]).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  ChildOptions child;
  ParentOptions parent;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--child" && i + 1 < args.size()) {
      child.page = args[++i];
    } else if (args[i] == "--settings" && i + 1 < args.size()) {
      child.settings = std::filesystem::path(args[++i]);
    } else if (args[i] == "--settle-ms") {
      child.settle_ms = parent.settle_ms = number_after(args, i);
    } else if (args[i] == "--poll-ms") {
      child.poll_ms = number_after(args, i);
    } else if (args[i] == "--picker-opens") {
      child.picker_opens = parent.picker_opens = number_after(args, i);
    } else if (args[i] == "--pressure-ms") {
      child.pressure_ms = parent.pressure_ms = number_after(args, i);
    } else if (args[i] == "--cpu-ms") {
      child.cpu_ms = parent.cpu_ms = std::max(0, number_after(args, i));
    } else if (args[i] == "--rounds") {
      parent.rounds = std::max(1, number_after(args, i));
    } else if (args[i] == "--long") {
      parent.poll_seconds = 30 * 60;
      if (i + 1 < args.size() && args[i + 1].find_first_not_of("0123456789") == std::string::npos) {
        parent.poll_seconds = std::max(1, number_after(args, i)) * 60;
      }
    } else if (args[i] == "--poll-seconds") {
      // A long run with a short poll, for quick looks at the picker's share.
      parent.poll_seconds = std::max(1, number_after(args, i));
    } else {
      std::fprintf(stderr,
                   "usage: bench-desktop [--rounds N] [--settle-ms MS] [--long [MINUTES]] "
                   "[--poll-seconds N] [--picker-opens N] [--pressure-ms MS] [--cpu-ms MS]\n");
      return 2;
    }
  }
  if (!child.page.empty()) return run_child(child);
  return run_parent(parent);
}
