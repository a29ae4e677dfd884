// How quickly the automation reacts, and how much it asks of the client, against the League client
// simulator on loopback. Latencies are measured on the simulator's own clock: from the moment it
// announced the change on its event stream (or, withheld, would have) to the request in its log.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/run_automation.hpp"
#include "engine/run_harness.hpp"
#include "lcu/lcu_client.hpp"
#include "support/lcu_sim_process.hpp"
#include "util/base64.hpp"

namespace {

using brisvane::engine::AutomationConfig;
using brisvane::engine::testing::instant_config;
using brisvane::engine::testing::RunHarness;
using brisvane::testsupport::LcuSimProcess;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Each latency figure makes this many attempts. A trial that times out in (a) or (b) adds no
// sample, so the n printed there can be below 200.
constexpr int kTrials = 200;

struct Summary {
  double p50, p95, max;
};

// Takes its own copy, so the caller's samples keep their order. The list must not be empty: size()
// - 1 would wrap around and back() would have no element. print() checks for that first.
Summary summarize(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Nearest-rank lookup without interpolation, clamped to the last element. With 200 samples, p50
  // reads index 100 and p95 index 190 of the sorted values.
  auto at = [&](double q) {
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
  };
  return {at(0.5), at(0.95), values.back()};
}

void print(const char* what, const std::vector<double>& values, const char* unit) {
  if (values.empty()) {
    std::printf("%-58s no figures\n", what);
    return;
  }
  const Summary s = summarize(values);
  std::printf("%-58s n=%zu  p50=%.2f %s  p95=%.2f %s  max=%.2f %s\n", what, values.size(), s.p50,
              unit, s.p95, unit, s.max, unit);
}

// Builds a champion-select session in which the player sits in cell 2 of five. The single open
// pick is action 22 in the player's own cell, or action 21 in cell 1 while a teammate is picking.
// Replacing one form with the other is what starts the player's turn.
Json session(bool my_pick_in_progress) {
  Json team = Json::array();
  for (int cell = 0; cell < 5; ++cell) team.push_back({{"cellId", cell}});
  Json picks = Json::array();
  // Before the player's turn a teammate picks, so the player has no open action to lock.
  picks.push_back({{"id", my_pick_in_progress ? 22 : 21},
                   {"actorCellId", my_pick_in_progress ? 2 : 1},
                   {"type", "pick"},
                   {"isInProgress", true},
                   {"completed", false},
                   {"championId", 0},
                   {"isAllyAction", true}});
  if (!my_pick_in_progress) picks[0]["isAllyAction"] = false;
  return {{"localPlayerCellId", 2},
          {"myTeam", team},
          {"actions", Json::array({picks})},
          {"timer", {{"phase", "BAN_PICK"}}}};
}

// Milliseconds from the simulator's first announcement of `uri` since the log was cleared (made,
// or with the stream withheld only recorded, the moment the change happened) to the first
// matching request after it.
std::optional<double> latency_after_announcement(const LcuSimProcess& sim, const std::string& uri,
                                                 const std::string& method,
                                                 const std::string& path_prefix) {
  std::optional<double> announced;
  const Json state = sim.events_state();
  for (const Json& a : state["announced"]) {
    // The first match wins, so the log has to be cleared just before the change being measured, or
    // an older announcement would set the start time.
    if (a["uri"] == uri) {
      announced = a["t_us"].get<double>();
      break;
    }
  }
  if (!announced) return std::nullopt;
  for (const Json& r : sim.requests()) {
    const std::string p = r["path"];
    // The time check skips matching requests logged before the change, which cannot be a reaction
    // to it.
    if (r["method"] == method && p.starts_with(path_prefix) &&
        r["t_us"].get<double>() >= *announced) {
      // Log times are in microseconds: an announcement at 5000 and a request at 12500 give 7.5 ms.
      return (r["t_us"].get<double>() - *announced) / 1000.0;
    }
  }
  return std::nullopt;
}

// A random pause so that changes land at every point of the run's cycle, not just after a status.
void jitter() {
  // The fixed seed gives the same sequence of pauses, each under 60 ms, every time the program
  // runs. The generator is static, so the sequence carries on from one figure to the next instead
  // of restarting.
  static std::mt19937 random(12345);
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 60'000));
}

// Polls every 2 ms and returns false once the limit has passed. The polling step does not blur the
// latencies, because those come from the times in the simulator's log.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Looks at the whole log without regard to time, so callers clear the log first. Otherwise a
// request from the previous trial would end the wait at once.
bool logged(const LcuSimProcess& sim, const std::string& method, const std::string& prefix) {
  for (const Json& r : sim.requests()) {
    if (r["method"] == method && r["path"].get<std::string>().starts_with(prefix)) return true;
  }
  return false;
}

// With the stream on the run listens to the client's event stream; withheld, the simulator sends
// nothing and the run has no stream, as when the client's stream cannot be reached, so it falls
// back on its polling alone. (A run subscribed to a stream that has gone silent takes it for
// quiet and reads the client only every 5 s in the search and the game.)
const char* stream_label(bool withheld) {
  return withheld ? "stream withheld" : "stream on";
}

// Called before the harness is built, so the run meets a reset simulator with the stream mode
// already chosen.
void start_stream(LcuSimProcess& sim, bool withheld) {
  sim.reset();
  sim.withhold_events(withheld);
}

std::unique_ptr<RunHarness> start_run(const LcuSimProcess& sim, AutomationConfig config,
                                      bool withheld) {
  return std::make_unique<RunHarness>(
      sim.command_line_source(), sim.ca_pem(), std::move(config),
      withheld ? brisvane::lcu::EventSourceFactory{} : brisvane::lcu::client_event_stream());
}

// From `before` (None, where the run polls even with the stream on, or Matchmaking, where with the
// stream on it waits on announcements) into the ready check.
void ready_check_to_accept(LcuSimProcess& sim, const std::string& before, const char* status,
                           bool withheld) {
  start_stream(sim, withheld);
  const auto started = start_run(sim, instant_config(), withheld);
  RunHarness& run = *started;
  run.sink().wait_for_message("Waiting...");
  if (!withheld) sim.wait_for_subscribers(1);
  std::vector<double> ms;
  for (int i = 0; i < kTrials; ++i) {
    // Counted before the change: with the stream on the status can come before the next line.
    const std::size_t seen = run.sink().size();
    sim.phase(before);
    run.sink().wait_for_message(status, seen);
    sim.clear_requests();
    jitter();
    sim.phase("ReadyCheck");
    if (!wait_until([&] { return logged(sim, "POST", brisvane::lcu::paths::kReadyCheckAccept); })) {
      std::fprintf(stderr, "no accept in trial %d\n", i);
      continue;
    }
    if (const auto latency =
            latency_after_announcement(sim, brisvane::lcu::paths::kGameflowPhase, "POST",
                                       brisvane::lcu::paths::kReadyCheckAccept)) {
      ms.push_back(*latency);
    }
  }
  const std::string what =
      "(a) " + before + " -> ReadyCheck -> accept POST, " + stream_label(withheld);
  print(what.c_str(), ms, "ms");
}

void pick_turn_to_lock(LcuSimProcess& sim, bool withheld) {
  start_stream(sim, withheld);
  const auto started = start_run(sim, instant_config(), withheld);
  RunHarness& run = *started;
  run.sink().wait_for_message("Waiting...");
  if (!withheld) sim.wait_for_subscribers(1);
  std::vector<double> ms;
  for (int i = 0; i < kTrials; ++i) {
    // A game in between resets the run's champion-select progress.
    std::size_t seen = run.sink().size();
    sim.phase("InProgress");
    run.sink().wait_for_message("Game in progress — gl hf!", seen);
    seen = run.sink().size();
    sim.put_session(session(false));
    run.sink().wait_for_message("No ban action found (waiting...)", seen);
    sim.clear_requests();
    jitter();
    sim.put_session(session(true));
    if (!wait_until(
            [&] { return logged(sim, "PATCH", "/lol-champ-select/v1/session/actions/22"); })) {
      std::fprintf(stderr, "no lock in trial %d\n", i);
      continue;
    }
    if (const auto latency =
            latency_after_announcement(sim, brisvane::lcu::paths::kChampSelectSession, "PATCH",
                                       "/lol-champ-select/v1/session/actions/22")) {
      ms.push_back(*latency);
    }
  }
  const std::string what =
      std::string("(b) own pick in progress -> lock PATCH, ") + stream_label(withheld);
  print(what.c_str(), ms, "ms");
}

// The client re-sends the running search every second with only its clocks moved; the
// simulator announces changes only, so the bench sends the ticks itself while a search runs.
class SearchTicks {
 public:
  explicit SearchTicks(const LcuSimProcess& sim)
      : thread_([&sim](std::stop_token stop) {
          for (int second = 1; !stop.stop_requested(); ++second) {
            sim.publish_event({{"uri", "/lol-matchmaking/v1/search"},
                               {"data",
                                {{"errors", Json::array()},
                                 {"estimatedQueueTime", 93.5},
                                 {"searchState", "Searching"},
                                 {"timeInQueue", second}}}});
            for (int i = 0; i < 100 && !stop.stop_requested(); ++i)
              std::this_thread::sleep_for(10ms);
          }
        }) {}

 private:
  std::jthread thread_;
};

struct Phase {
  const char* name;
  std::function<void(LcuSimProcess&)> enter;
  bool searching;
};

// Requests per second the run sends in one phase, counted on the simulator's log over `window`.
double rate_in(LcuSimProcess& sim, const Phase& phase, bool paced, bool withheld,
               std::chrono::milliseconds window) {
  start_stream(sim, withheld);
  phase.enter(sim);
  AutomationConfig config = instant_config();
  if (paced) config.choices.ban = "Zed";
  const auto started = start_run(sim, config, withheld);
  RunHarness& run = *started;
  run.sink().wait_for_prefix("Phase → ");
  std::this_thread::sleep_for(1600ms);  // past the paced pause on entering champion select
  std::optional<SearchTicks> ticks;
  if (phase.searching) ticks.emplace(sim);
  sim.clear_requests();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(window);
  const double count = static_cast<double>(sim.requests().size());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.stop();
  return count / seconds;
}

// Side by side, stream on and withheld, for every phase. The window with the stream on is long
// enough to hold the run's safety reads (one every 5 s in the quiet phases).
void requests_per_second(LcuSimProcess& sim) {
  const Phase phases[] = {
      {"None", [](LcuSimProcess& s) { s.phase("None"); }, false},
      {"Matchmaking",
       [](LcuSimProcess& s) {
         s.send("POST", brisvane::lcu::paths::kLobby, Json{{"queueId", 420}});
         s.send("POST", brisvane::lcu::paths::kSearch);
       },
       true},
      {"ReadyCheck", [](LcuSimProcess& s) { s.phase("ReadyCheck"); }, false},
      {"ChampSelect (not the player's turn)",
       [](LcuSimProcess& s) { s.put_session(session(false)); }, false},
      {"GameStart", [](LcuSimProcess& s) { s.phase("GameStart"); }, false},
      {"InProgress", [](LcuSimProcess& s) { s.phase("InProgress"); }, false},
      {"WaitingForStats", [](LcuSimProcess& s) { s.phase("WaitingForStats"); }, false},
      {"PreEndOfGame", [](LcuSimProcess& s) { s.phase("PreEndOfGame"); }, false},
      {"EndOfGame (no play again)", [](LcuSimProcess& s) { s.phase("EndOfGame"); }, false},
  };
  for (bool paced : {false, true}) {
    for (const Phase& phase : phases) {
      const double on = rate_in(sim, phase, paced, false, 10s);
      const double withheld = rate_in(sim, phase, paced, true, 2s);
      std::printf("(c) %-8s %-36s stream on %6.2f requests/s   withheld %6.2f requests/s\n",
                  paced ? "paced" : "instant", phase.name, on, withheld);
    }
  }
}

// Unlike (a) and (b), this is timed on the benchmark's own steady clock around each call, so the
// figures cover the whole round trip as the caller sees it.
void reused_against_fresh(LcuSimProcess& sim) {
  sim.reset();
  const brisvane::lcu::LcuCredentials credentials{
      static_cast<std::uint16_t>(sim.port()), brisvane::util::base64_encode("riot:" + sim.token())};
  auto reused = brisvane::lcu::LcuClient::create(credentials, sim.ca_pem());
  if (!reused) {
    std::fprintf(stderr, "no client\n");
    return;
  }
  // An untimed first GET keeps the opening handshake out of the warm samples. It is also the extra
  // one in the kTrials + 1 printed at the end.
  reused->get_gameflow_phase();
  std::vector<double> warm, cold;
  // Warm and cold calls alternate, so a slow spell on the machine affects both lists alike.
  for (int i = 0; i < kTrials; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    reused->get_gameflow_phase();
    warm.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    t0 = std::chrono::steady_clock::now();
    // Creating the client is inside the timed span, so the cold figure includes its setup as well
    // as the handshake and the GET.
    auto fresh = brisvane::lcu::LcuClient::create(credentials, sim.ca_pem());
    fresh->get_gameflow_phase();
    cold.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  print("(d) GET on a reused LcuClient", warm, "ms");
  print("(d) GET on a fresh LcuClient (new TLS handshake)", cold, "ms");
  // A count of 1 would show that all 201 GETs shared one connection.
  std::printf("(d) connections_opened() of the reused client after %d GETs: %lld\n", kTrials + 1,
              static_cast<long long>(reused->connections_opened()));
}

}  // namespace

int main() {
  LcuSimProcess sim;
  for (bool withheld : {false, true}) ready_check_to_accept(sim, "None", "Waiting...", withheld);
  for (bool withheld : {false, true}) {
    ready_check_to_accept(sim, "Matchmaking", "Searching for match...", withheld);
  }
  for (bool withheld : {false, true}) pick_turn_to_lock(sim, withheld);
  reused_against_fresh(sim);
  requests_per_second(sim);
  return 0;
}
