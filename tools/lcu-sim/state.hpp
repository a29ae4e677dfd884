#pragma once

// Everything the simulator knows, behind one mutex. Route handlers and the driver thread take the
// lock for the few microseconds they need; nothing blocking happens with it held.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "draft.hpp"
#include "scenario.hpp"

namespace brisvane::lcusim {

// A canned answer for one exact request (method upper case, path with its query string).
struct Override {
  std::string method;
  std::string path;
  int status = 200;
  Json body;  // null: no body
};

// The next `remaining` requests whose path starts with `path_prefix` fail this way.
struct Fault {
  std::string path_prefix;
  int status = 500;  // 0: answer normally, only late
  Ms delay{0};
  bool drop = false;  // close the connection without an answer
  int remaining = 1;
};

struct LoggedRequest {
  std::int64_t t_ms = 0;
  std::int64_t t_us = 0;  // the same moment in microseconds, for latency figures
  std::string method;
  std::string path;
  Json body;  // parsed, or null
};

struct ReadyCheck {
  std::string player_response = "None";  // None, Accepted, Declined
  Clock::time_point started;
  Clock::time_point answered;
};

// A queue penalty (a dodge, leaving games): matchmaking refuses the player until it runs out.
struct Penalty {
  std::string type;  // errorType: QUEUE_DODGER, LEAVER_BUSTED, ...
  std::string message;
  double seconds = 0;  // its length when it was given
  Clock::time_point given;
  std::int64_t id = 0;
};

struct State {
  int port = 0;
  std::string token;

  std::string phase = "None";
  Clock::time_point phase_entered;
  std::optional<Json> lobby;
  bool searching = false;
  Clock::time_point search_started;
  std::optional<ReadyCheck> ready_check;
  std::optional<Json> session;
  std::optional<DraftRun> draft;
  std::int64_t next_game_id = 7'012'345'678LL;
  Json summoner;

  // The player's data, each kept as the literal document the client answers (tests may put any
  // shape); match histories by puuid.
  Json ranked;
  Json region;
  Json queues;
  Json notifications;
  std::map<std::string, Json> match_histories;
  std::optional<Penalty> penalty;
  std::int64_t next_penalty_id = 1;

  std::optional<Scenario> scenario;
  std::string scenario_name;

  // The champions this account may pick (owned and free ones); absent: every champion. A
  // scenario's `owned_champions` sets it, and PUT /sim/owned at any time.
  std::optional<std::set<std::int64_t>> owned;
  // The next this many locks answer 204 and change nothing, as a client that says yes and drops
  // the lock.
  int locks_not_taken = 0;

  std::vector<Override> overrides;
  std::vector<Fault> faults;
  std::vector<LoggedRequest> log;
};

// What a restart hands back: the new port and token for the answer, and the step that retires the
// old listener, to be run once that answer is on its way.
struct Restarted {
  Json answer;
  std::function<void()> retire_previous;
};

class EventHub;

// The state, its lock, the clock everything is measured on, and the hook that restarts the
// listening side (run by the main thread; never call it with the lock held).
struct Sim {
  std::mutex mutex;
  State state;
  Clock::time_point epoch = Clock::now();
  std::function<std::optional<Restarted>()> restart;
  // The event stream's subscribers; outlives every listener.
  EventHub* events = nullptr;

  std::int64_t now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - epoch).count();
  }
  std::int64_t now_us() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count();
  }
};

}  // namespace brisvane::lcusim
