#pragma once

// A loopback stand-in for the Riot web API: account-v1 by Riot ID, summoner-v4 and league-v4 by
// puuid, match-v5 ids and matches, served from a data file of a few players. The routing value
// or platform code is the first path segment ("/europe/riot/account/v1/..."), so a program whose
// address template is "http://127.0.0.1:PORT/{route}" sends every host here. It checks the
// X-Riot-Token header like the real service, can enforce a development key's rate limits, and
// can be told to fail or slow down.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testcert/test_cert.hpp"

namespace httplib {
class Server;
}

namespace brisvane::riotsim {

// Data file: {"keys": {"valid": [...], "expired": [...]}, "players": [...], "matches": {...}}.
// A player: puuid, gameName, tagLine, platform, summonerLevel, profileIconId, leagues (league-v4
// entries) and optionally matchIds (else the matches naming the puuid in the asked queue, newest
// first). Matches are match-v5 documents keyed by match ID.
nlohmann::json read_data_file(const std::filesystem::path& file);

struct SimOptions {
  bool enforce_rate_limits = false;    // 20 per second and 100 per 2 minutes, per key
  std::chrono::milliseconds delay{0};  // before every answer
  int fail_status = 0;                 // non-zero: every request answers this status
};

struct SeenRequest {
  std::string target;  // as sent, percent-encoding included
  std::optional<std::string> token;
  int remote_port = 0;  // tells connections apart
};

class RiotSim {
 public:
  // Plain HTTP, or HTTPS with the bundle's leaf when `certs` is given.
  explicit RiotSim(nlohmann::json data, SimOptions options = {},
                   std::optional<testcert::CertBundle> certs = std::nullopt);
  ~RiotSim();
  RiotSim(const RiotSim&) = delete;
  RiotSim& operator=(const RiotSim&) = delete;

  // Binds 127.0.0.1:`port` (0: any) and serves on a thread of its own; the port. Throws when it
  // cannot bind.
  int start(int port = 0);
  void stop();

  // "http://127.0.0.1:PORT/{route}" (https with certificates).
  std::string url_template() const;

  void set_delay(std::chrono::milliseconds delay);
  void set_fail_status(int status);
  void set_rate_limits(bool enforce);

  std::vector<SeenRequest> requests() const;
  // Distinct client connections seen so far.
  std::size_t connections_seen() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
  bool tls_ = false;
};

}  // namespace brisvane::riotsim
