#pragma once

// The connection to the League client's local HTTPS interface, and the catalogue of operations the
// program asks of it. One libcurl handle per client, so every request reuses one TLS connection.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lcu/credentials.hpp"
#include "net/http_client.hpp"
#include "util/json_read.hpp"
#include "util/result.hpp"

namespace brisvane::lcu {

using util::Json;

// Time limits for requests to the client. The client answers on loopback in milliseconds, but it
// can take seconds while it loads or patches, and a match-history page is large; these never cut
// a healthy answer short, yet a client that accepts a connection and never answers cannot freeze
// a caller for long.
struct LcuTimeouts {
  std::chrono::milliseconds connect{2'000};
  std::chrono::milliseconds total{10'000};
};

class LcuClient {
 public:
  // Absent when the HTTPS client cannot be created ("failed to build client" for callers).
  static std::optional<LcuClient> create(const LcuCredentials& credentials,
                                         const std::string& root_certificate_pem,
                                         LcuTimeouts timeouts = {});

  const std::string& base_url() const { return base_url_; }
  const std::string& authorization() const { return authorization_; }

  // The four request forms. `path` begins with "/" and is appended to base_url unchanged.
  // GET parses the body whatever the status; absent when the exchange failed or it is not JSON.
  std::optional<Json> get_json(const std::string& path);
  // The same, telling a transport failure apart from an answer that is not JSON (absent value).
  util::Result<std::optional<Json>, net::TransportError> fetch_json(const std::string& path);
  // True exactly when the exchange completed with a 2xx status.
  bool post_json(const std::string& path, const Json& body);
  bool patch_json(const std::string& path, const Json& body);
  // Any outcome is ignored.
  void del(const std::string& path);

  // Operations, one per endpoint.
  std::optional<Json> get_gameflow_phase();  // a JSON string, or whatever came back
  bool accept_ready_check();
  std::optional<Json> get_lobby();
  bool create_lobby(std::int64_t queue_id);
  bool start_search();
  void cancel_search();
  std::optional<Json> get_search();
  bool play_again();
  std::optional<Json> get_champ_select_session();
  bool patch_action(std::int64_t action_id, std::int64_t champion_id, bool completed);
  // The same PATCH answering the HTTP status; absent when no answer came (a transport failure),
  // so a refusal by the client can be told apart from a request that never arrived.
  std::optional<int> patch_action_status(std::int64_t action_id, std::int64_t champion_id,
                                         bool completed);
  // What the player may pick and ban in this champion select, as the client answers it.
  std::optional<Json> get_pickable_champion_ids();
  std::optional<Json> get_bannable_champion_ids();
  // The entries of the champion summary array; absent when the answer is absent or not an array.
  std::optional<std::vector<Json>> get_champion_summary();
  std::optional<Json> get_current_summoner();
  std::optional<Json> get_ranked_stats();
  std::optional<Json> get_region_locale();
  std::optional<Json> get_match_history(const std::string& puuid);
  std::optional<Json> get_game_queues();
  std::optional<Json> get_notifications();

  // Connections the underlying HTTPS client has opened (one while the client stays healthy).
  std::int64_t connections_opened() const { return http_.connections_opened(); }

 private:
  LcuClient(std::string base_url, std::string authorization, net::HttpClient http);

  std::string base_url_;
  std::string authorization_;
  net::HttpClient http_;
};

// The paths of the operations, shared with the simulator and tests.
namespace paths {
inline constexpr const char* kGameflowPhase = "/lol-gameflow/v1/gameflow-phase";
inline constexpr const char* kReadyCheckAccept = "/lol-matchmaking/v1/ready-check/accept";
inline constexpr const char* kLobby = "/lol-lobby/v2/lobby";
inline constexpr const char* kSearch = "/lol-lobby/v2/lobby/matchmaking/search";
inline constexpr const char* kPlayAgain = "/lol-lobby/v2/play-again";
inline constexpr const char* kChampSelectSession = "/lol-champ-select/v1/session";
inline constexpr const char* kChampSelectActions = "/lol-champ-select/v1/session/actions/";
inline constexpr const char* kPickableChampionIds = "/lol-champ-select/v1/pickable-champion-ids";
inline constexpr const char* kBannableChampionIds = "/lol-champ-select/v1/bannable-champion-ids";
inline constexpr const char* kChampionSummary = "/lol-game-data/assets/v1/champion-summary.json";
inline constexpr const char* kCurrentSummoner = "/lol-summoner/v1/current-summoner";
inline constexpr const char* kRankedStats = "/lol-ranked/v1/current-ranked-stats";
inline constexpr const char* kRegionLocale = "/riotclient/region-locale";
inline constexpr const char* kGameQueues = "/lol-game-queues/v1/queues";
inline constexpr const char* kNotifications = "/lol-notifications/v1/notifications";
std::string match_history(const std::string& puuid);
}  // namespace paths

}  // namespace brisvane::lcu
