#pragma once

// LcuSimProcess: the real lcu-sim binary, started for one test (or one suite) in a fresh state
// folder on a free port, and its control interface as methods.
//
//   LcuSimProcess sim;                         // throws std::runtime_error if it does not start
//   sim.phase("ReadyCheck");
//   // Connect to https://127.0.0.1:<sim.port()> as riot:<sim.token()>, trusting sim.ca_pem(),
//   // or let discovery find it through sim.command_line_source().
//   sim.requests();                            // every client request the simulator received
//
// Construction waits (bounded) until the simulator listens. The destructor stops it (SIGTERM,
// then SIGKILL after a bounded wait), reaps it and removes the state folder.
//
// Control methods throw std::runtime_error when the simulator does not answer 2xx, so a broken
// set-up fails the test loudly. Client requests (`send`, `send_as`) never throw: status 0 means
// no answer at all (refused, dropped, TLS failure).
//
// Every method may be called from any thread. port(), token() and command_line_source() follow
// restart().

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/process_command_lines.hpp"

namespace brisvane::testsupport {

using Json = nlohmann::json;

struct SimResponse {
  int status = 0;  // 0: no answer
  std::string body;
  // The parsed body; null when the body is empty or not JSON.
  Json json() const;
};

// One entry of POST /sim/faults: the next `count` requests whose path starts with `path_prefix`
// answer `status` (0: the normal answer), after `delay_ms`, or get no answer at all with `drop`.
struct SimFault {
  std::string path_prefix;
  int status = 500;
  int delay_ms = 0;
  bool drop = false;
  int count = 1;
};

class LcuSimProcess {
 public:
  enum class Launch {
    plain,      // just the HTTPS server
    as_client,  // also a look-alike LeagueClientUx.exe process that discovery finds in /proc
  };

  explicit LcuSimProcess(Launch launch = Launch::plain,
                         std::optional<std::string> scenario_file = std::nullopt);
  ~LcuSimProcess();
  LcuSimProcess(const LcuSimProcess&) = delete;
  LcuSimProcess& operator=(const LcuSimProcess&) = delete;

  int port() const;
  std::string token() const;
  const std::string& ca_pem() const;  // the CA the simulator's certificate chains to
  const std::string& state_dir() const;
  pid_t pid() const;
  std::string base_url() const;  // "https://127.0.0.1:<port>"

  // read() gives "--app-port=P --remoting-auth-token=T" for the current port and token, and ""
  // (no client running) once this fixture is gone.
  std::shared_ptr<const platform::CommandLineSource> command_line_source() const;

  // A request with Basic auth riot:<current token>. `body` is sent as JSON.
  SimResponse send(const std::string& method, const std::string& path,
                   const std::optional<Json>& body = std::nullopt) const;
  // The same with a chosen token, or without an Authorization header when `token` is absent.
  SimResponse send_as(const std::optional<std::string>& token, const std::string& method,
                      const std::string& path,
                      const std::optional<Json>& body = std::nullopt) const;

  // The control interface.
  void phase(const std::string& phase) const;
  void put_session(const Json& session) const;
  void put_override(const std::string& method, const std::string& path, int status,
                    const Json& body) const;
  void delete_override(const std::string& method, const std::string& path) const;
  void load_scenario(const Json& scenario) const;
  void faults(const SimFault& fault) const;
  Json requests() const;  // [{"t_ms", "t_us", "method", "path", "body"}, ...]
  void clear_requests() const;
  void restart();  // new port and token; the fixture follows them
  void reset() const;
  Json state()
      const;  // {"phase", "port", "token", "mode", "scenario", "step", "penalty_remaining"}

  // The player's data. Each put_* replaces that document with `document` as it stands.
  void put_summoner(const Json& summoner) const;
  // Signs in another account ({"puuid", "gameName", "tagLine", ...}); answers its summoner.
  Json switch_account(const Json& account) const;
  void put_ranked(const Json& document) const;
  void put_region(const Json& document) const;
  void put_queues(const Json& document) const;
  void put_notifications(const Json& document) const;
  // The match history of `puuid`, or of the signed-in player when absent.
  void put_match_history(const Json& document,
                         const std::optional<std::string>& puuid = std::nullopt) const;
  void delete_match_history(const std::optional<std::string>& puuid = std::nullopt) const;
  // A queue penalty of `seconds` (fractional allowed) counting down from now.
  void penalty(double seconds, const std::string& type = "QUEUE_DODGER",
               const std::string& message = "") const;
  void clear_penalty() const;

  // The event stream: withheld, subscribers get nothing; publish sends any event
  // ({"uri", "eventType", "data", "repeat"}); the state is {"withheld", "subscribers",
  // "announced"}, the last being every change announced (or due) since clear_requests().
  void withhold_events(bool withheld) const;
  void publish_event(const Json& event) const;
  Json events_state() const;
  // Waits until `count` subscribers are on the stream; false when `timeout` runs out first.
  bool wait_for_subscribers(int count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Polls the game-flow phase until it reads `phase`; false when `timeout` runs out first.
  bool wait_for_phase(const std::string& phase,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  struct Shared;
  void stop();
  Json control(const std::string& method, const std::string& path,
               const std::optional<Json>& body) const;

  std::shared_ptr<Shared> shared_;
  std::string state_dir_;
  std::string ca_pem_;
  pid_t pid_ = -1;
};

}  // namespace brisvane::testsupport
