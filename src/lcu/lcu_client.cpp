#include "lcu/lcu_client.hpp"

#include <string_view>

namespace brisvane::lcu {

namespace {

// Bodies are built by this program, but a text member could still carry bytes that are not
// UTF-8; they are replaced rather than letting the serialiser throw.
std::string serialise(const Json& body) {
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ok() comes first because there is a status to read only after a completed exchange. 204 counts
// as success, 304 and 404 do not.
bool is_success(const net::Outcome& outcome) {
  return outcome.ok() && outcome.value().status >= 200 && outcome.value().status <= 299;
}

}  // namespace

// The puuid goes into the path as it stands, without percent-encoding. An empty one yields
// ".../lol//matches?...", so callers that can lack a puuid should decide beforehand whether to
// ask.
std::string paths::match_history(const std::string& puuid) {
  return "/lol-match-history/v1/products/lol/" + puuid + "/matches?begIndex=0&endIndex=19";
}

std::optional<LcuClient> LcuClient::create(const LcuCredentials& credentials,
                                           const std::string& root_certificate_pem,
                                           LcuTimeouts timeouts) {
  net::ClientOptions options;
  options.trust = net::Trust::pinned_root;
  options.pinned_root_pem = root_certificate_pem;
  options.connect_timeout = timeouts.connect;
  options.total_timeout = timeouts.total;
  auto http = net::HttpClient::create(std::move(options));
  if (!http) return std::nullopt;
  return LcuClient("https://127.0.0.1:" + std::to_string(credentials.port),
                   "Basic " + credentials.auth, std::move(*http));
}

LcuClient::LcuClient(std::string base_url, std::string authorization, net::HttpClient http)
    : base_url_(std::move(base_url)),
      authorization_(std::move(authorization)),
      http_(std::move(http)) {}

// Two levels of absence: a failure means that no answer arrived, a success holding nullopt means
// that the body did not parse. A 404 with a JSON error body therefore comes back as an ordinary
// value.
util::Result<std::optional<Json>, net::TransportError> LcuClient::fetch_json(
    const std::string& path) {
  auto outcome = http_.get(base_url_ + path,
                           {{"Authorization", authorization_}, {"Accept", "application/json"}});
  if (!outcome.ok()) {
    return util::Result<std::optional<Json>, net::TransportError>::failure(outcome.error());
  }
  // The status is not looked at: the client's error answers are JSON objects like any other.
  return util::parse_json(outcome.value().body);
}

// Folds both kinds of absence from fetch_json into one, for callers that react to them alike.
std::optional<Json> LcuClient::get_json(const std::string& path) {
  auto result = fetch_json(path);
  if (!result.ok()) return std::nullopt;
  return std::move(result).value();
}

// The answer's body is dropped, so a refusal by the client and a broken connection both read as
// false.
bool LcuClient::post_json(const std::string& path, const Json& body) {
  return is_success(http_.send_json(net::Method::post, base_url_ + path, serialise(body),
                                    {{"Authorization", authorization_}}));
}

bool LcuClient::patch_json(const std::string& path, const Json& body) {
  return is_success(http_.send_json(net::Method::patch, base_url_ + path, serialise(body),
                                    {{"Authorization", authorization_}}));
}

void LcuClient::del(const std::string& path) {
  // The closing nullopt means that the request has no body.
  http_.send(net::Request{
      net::Method::del, base_url_ + path, {{"Authorization", authorization_}}, std::nullopt});
}

std::optional<Json> LcuClient::get_gameflow_phase() {
  return get_json(paths::kGameflowPhase);
}

bool LcuClient::accept_ready_check() {
  // An empty object is sent as "{}"; a default-constructed Json would go out as "null".
  return post_json(paths::kReadyCheckAccept, Json::object());
}

std::optional<Json> LcuClient::get_lobby() {
  return get_json(paths::kLobby);
}

bool LcuClient::create_lobby(std::int64_t queue_id) {
  return post_json(paths::kLobby, Json{{"queueId", queue_id}});
}

bool LcuClient::start_search() {
  // Starting, cancelling and reading the search share one path and differ just in the method:
  // POST, DELETE and GET.
  return post_json(paths::kSearch, Json::object());
}

void LcuClient::cancel_search() {
  del(paths::kSearch);
}

std::optional<Json> LcuClient::get_search() {
  return get_json(paths::kSearch);
}

bool LcuClient::play_again() {
  return post_json(paths::kPlayAgain, Json::object());
}

std::optional<Json> LcuClient::get_champ_select_session() {
  return get_json(paths::kChampSelectSession);
}

// Action 7 with champion 103 becomes a PATCH of ".../session/actions/7". Both members are sent on
// every call, so a caller that completes an action must pass its champion again.
bool LcuClient::patch_action(std::int64_t action_id, std::int64_t champion_id, bool completed) {
  return patch_json(std::string(paths::kChampSelectActions) + std::to_string(action_id),
                    Json{{"championId", champion_id}, {"completed", completed}});
}

std::optional<int> LcuClient::patch_action_status(std::int64_t action_id, std::int64_t champion_id,
                                                  bool completed) {
  const auto outcome = http_.send_json(
      net::Method::patch, base_url_ + paths::kChampSelectActions + std::to_string(action_id),
      serialise(Json{{"championId", champion_id}, {"completed", completed}}),
      {{"Authorization", authorization_}});
  if (!outcome.ok()) return std::nullopt;
  return outcome.value().status;
}

std::optional<Json> LcuClient::get_pickable_champion_ids() {
  return get_json(paths::kPickableChampionIds);
}

std::optional<Json> LcuClient::get_bannable_champion_ids() {
  return get_json(paths::kBannableChampionIds);
}

std::optional<std::vector<Json>> LcuClient::get_champion_summary() {
  auto answer = get_json(paths::kChampionSummary);
  // An error answer is a JSON object and is turned away here; an empty array passes and gives an
  // empty vector.
  if (!answer || !answer->is_array()) return std::nullopt;
  return answer->get<std::vector<Json>>();
}

std::optional<Json> LcuClient::get_current_summoner() {
  return get_json(paths::kCurrentSummoner);
}

std::optional<Json> LcuClient::get_ranked_stats() {
  return get_json(paths::kRankedStats);
}

std::optional<Json> LcuClient::get_region_locale() {
  return get_json(paths::kRegionLocale);
}

std::optional<Json> LcuClient::get_match_history(const std::string& puuid) {
  return get_json(paths::match_history(puuid));
}

std::optional<Json> LcuClient::get_game_queues() {
  return get_json(paths::kGameQueues);
}

std::optional<Json> LcuClient::get_notifications() {
  return get_json(paths::kNotifications);
}

}  // namespace brisvane::lcu
