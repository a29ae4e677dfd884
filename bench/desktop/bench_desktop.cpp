// Measures the desktop window: bridge round trip, event throughput into the page, resident
// memory of the whole process tree and the time to the page's first paint. Run on a display
// (see README.md); prints one line per figure.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/desktop/desktop_shell.hpp"
#include "util/json_read.hpp"

namespace {

using brisvane::util::Json;
using brisvane::util::OrderedJson;
namespace desktop = brisvane::shell::desktop;

constexpr const char* kPage = R"html(<!doctype html><html><head><meta charset="utf-8"><script>
  let id = 1;
  const call = (name, args) => window.webkit.messageHandlers.bridge.postMessage(
      { id: id++, kind: 'command', name, args });
  const report = (args) => call('report', args);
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
  window.addEventListener('DOMContentLoaded', () => {
    requestAnimationFrame(() => requestAnimationFrame(() => report({ kind: 'painted' })));
    requestAnimationFrame(frames);
  });
</script></head><body style="background:#010A13;color:#F0E6C0"><h1>Brisvane</h1></body></html>)html";

class BenchBridge final : public brisvane::shell::Bridge, private brisvane::util::EventSink {
 public:
  void handle(std::string_view message, Reply reply) override {
    const auto parsed = brisvane::util::parse_json(message);
    const Json id = parsed ? parsed->value("id", Json()) : Json();
    if (parsed && parsed->value("name", "") == "report") {
      std::lock_guard guard(lock_);
      reports_.push_back((*parsed)["args"]);
      changed_.notify_all();
    }
    reply(Json{{"id", id}, {"ok", true}, {"value", "pong"}}.dump());
  }
  std::uint64_t add_listener(Listener listener) override {
    std::lock_guard guard(lock_);
    listeners_[++last_] = std::move(listener);
    return last_;
  }
  void remove_listener(std::uint64_t id) override {
    std::lock_guard guard(lock_);
    listeners_.erase(id);
  }
  brisvane::util::EventSink& events() override { return *this; }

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

 private:
  void do_emit(std::string_view event, const OrderedJson& payload) noexcept override {
    const std::string message = OrderedJson{{"event", event}, {"payload", payload}}.dump();
    std::lock_guard guard(lock_);
    for (auto& [id, listener] : listeners_) listener(message);
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<Json> reports_;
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

// Proportional set size (kB) of this process and every descendant, with their names.
long tree_pss_kb(std::string& who) {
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
  long total = 0;
  for (int pid : tree) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    long kb = 0;
    for (std::string line; std::getline(rollup, line);) {
      if (line.rfind("Pss:", 0) == 0) kb = std::stol(line.substr(4));
    }
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    who += name + "=" + std::to_string(kb / 1024) + "MB ";
    total += kb;
  }
  return total;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

}  // namespace

int main() {
  const auto data_dir = std::filesystem::temp_directory_path() /
                        ("brisvane-desktop-bench-" + std::to_string(getpid()));
  desktop::DesktopOptions options;
  options.data_dir = data_dir;
  options.assets = [](std::string_view path) -> std::optional<brisvane::ui_assets::Asset> {
    if (path == "/" || path == "/index.html") {
      return brisvane::ui_assets::Asset{"text/html; charset=utf-8", kPage};
    }
    return std::nullopt;
  };
  auto created = desktop::DesktopShell::create(std::move(options));
  if (!created) {
    std::fprintf(stderr, "%s\n", created.error().c_str());
    return 1;
  }
  auto& shell = *created.value();
  BenchBridge bridge;
  std::thread driver([&] {
    bridge.take("painted");
    std::printf("start to first paint: %.0f ms\n",
                (uptime_seconds() - process_start_seconds()) * 1000);

    bridge.events().emit("round-trips", {{"count", 20}});  // warm-up
    bridge.take("round-trips");
    bridge.events().emit("round-trips", {{"count", 200}});
    std::vector<double> times = bridge.take("round-trips")["times"];
    std::printf("bridge round trip: p50 %.3f ms, p95 %.3f ms (%zu samples of 10 calls)\n",
                percentile(times, 0.5), percentile(times, 0.95), times.size());

    constexpr int kEvents = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kEvents; ++n) {
      bridge.events().emit("burst", {{"n", n}, {"total", kEvents}});
    }
    const Json burst = bridge.take("burst");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("events into the page: %.0f events/s (%d in %.0f ms), longest frame gap %.1f ms\n",
                kEvents / seconds, kEvents, seconds * 1000, burst.value("maxGap", 0.0));

    std::this_thread::sleep_for(std::chrono::seconds(3));  // let the page settle before measuring
    std::string who;
    const long kb = tree_pss_kb(who);
    std::printf("idle memory (PSS, process tree): %ld MB [%s]\n", kb / 1024, who.c_str());
    shell.window_control().close();
  });
  const int code = shell.run(bridge);
  driver.join();
  // The figures are out before the clean-up; WebKit may still be writing storage into the
  // folder, which is only a leftover in the temporary folder, never a failed run.
  std::fflush(stdout);
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
  return code;
}
