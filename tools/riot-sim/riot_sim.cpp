/*
 * Serves a few Riot web API endpoints on loopback from one JSON document, over HTTP or, when given
 * certificates, HTTPS. Each request first meets the pre-routing handler, which records it, applies
 * the configured delay or failure and checks its key and rate limit; what it leaves unhandled goes
 * on to a route that looks up players or matches. Server threads and the public setters share
 * State under one mutex. start() has to come before url_template(), which needs the bound port,
 * and stop() ends and joins the listening thread.
 */
#include "riot_sim.hpp"

#include <httplib.h>
#include <openssl/pem.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>

#include "util/text.hpp"

namespace brisvane::riotsim {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The account and match routes answer 404 when the first path segment is not one of these.
const std::set<std::string> kRoutingValues = {"americas", "europe", "asia", "sea"};

// Riot IDs match whatever their letter case, in any script.
std::string fold_case(const std::string& text) {
  return util::to_lower(text);
}

// The routing value the real service serves a platform's matches from.
std::string route_of_platform(const std::string& platform) {
  static const std::map<std::string, std::string> kTable = {
      {"na1", "americas"}, {"br1", "americas"}, {"la1", "americas"}, {"la2", "americas"},
      {"euw1", "europe"},  {"eun1", "europe"},  {"tr1", "europe"},   {"ru", "europe"},
      {"kr", "asia"},      {"jp1", "asia"},     {"oc1", "sea"},      {"sg2", "sea"},
      {"ph2", "sea"},      {"tw2", "sea"},      {"th2", "sea"},      {"vn2", "sea"}};
  auto at = kTable.find(platform);
  // The empty string for an unknown platform equals no path segment, so such a player's match list
  // comes back empty.
  return at == kTable.end() ? "" : at->second;
}

Json status_body(int status, const std::string& message) {
  return {{"status", {{"message", message}, {"status_code", status}}}};
}

// Works for certificates and keys alike because OpenSSL's PEM readers share one parameter list.
// Gives null on failure; otherwise the caller owns the result and must free it with the function
// for its type.
template <typename T, typename F>
T* read_pem(const std::string& pem, F reader) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return nullptr;
  T* value = reader(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return value;
}

}  // namespace

// Throws both when the file cannot be opened and when its text is not valid JSON.
Json read_data_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return Json::parse(in);
}

// `mutex` guards what changes while the server runs. The methods here take no lock themselves:
// their callers already hold it, and locking a std::mutex twice from one thread is not allowed.
struct RiotSim::State {
  Json data;
  SimOptions options;
  mutable std::mutex mutex;
  std::vector<SeenRequest> seen;
  std::set<int> ports;
  // For each key, the times of its accepted calls, oldest first, which lets over_limit drop
  // expired ones from the front.
  std::map<std::string, std::deque<Clock::time_point>> calls_by_key;

  // A missing list counts as one without the key, so data with no keys at all makes every request
  // unauthorized.
  bool in(const char* list, const std::string& key) const {
    const Json* keys = data.contains("keys") ? &data["keys"] : nullptr;
    if (keys == nullptr || !keys->contains(list)) return false;
    for (const auto& k : (*keys)[list]) {
      if (k == key) return true;
    }
    return false;
  }

  // The pointer leads into `data`, which is not changed after construction; null means no such
  // player.
  const Json* player_by_puuid(const std::string& puuid) const {
    for (const auto& p : data["players"]) {
      if (p.value("puuid", "") == puuid) return &p;
    }
    return nullptr;
  }

  Json match_ids(const Json& player, const httplib::Request& req) const {
    // -1 stands for no queue filter.
    const int queue = req.has_param("queue") ? std::stoi(req.get_param_value("queue")) : -1;
    const std::size_t start = req.has_param("start") ? std::stoul(req.get_param_value("start")) : 0;
    const std::size_t count =
        req.has_param("count") ? std::stoul(req.get_param_value("count")) : 20;
    std::vector<std::string> ids;
    // A player's own matchIds are listed as given, in their order; the queue filter and the sort
    // apply only to ids gathered from the matches.
    if (player.contains("matchIds")) {
      for (const auto& id : player["matchIds"]) ids.push_back(id.get<std::string>());
    } else {
      for (const auto& [id, match] : data["matches"].items()) {
        if (queue >= 0 && match["info"].value("queueId", 0) != queue) continue;
        for (const auto& p : match["info"].value("participants", Json::array())) {
          if (p.value("puuid", "") == player.value("puuid", "")) ids.push_back(id);
        }
      }
      // Newest first, as the real service lists them; IDs grow with time.
      std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        // Length is compared first because plain text order would put EUW1_999 ahead of the newer
        // EUW1_1000.
        return a.size() != b.size() ? a.size() > b.size() : a > b;
      });
    }
    Json out = Json::array();
    // With 30 ids, start=20 and count=20 give the last 10; a start past the end gives an empty
    // array.
    for (std::size_t i = start; i < ids.size() && out.size() < count; ++i) out.push_back(ids[i]);
    return out;
  }

  // 429 when a limit is spent, counting this call otherwise.
  bool over_limit(const std::string& key, httplib::Response& res) {
    auto& calls = calls_by_key[key];
    const auto now = Clock::now();
    while (!calls.empty() && now - calls.front() > std::chrono::seconds(120)) calls.pop_front();
    const auto last_second = static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(),
                      [&](Clock::time_point t) { return now - t < std::chrono::seconds(1); }));
    // Twenty calls within a second or a hundred within 120 seconds spend the limit. A refused call
    // is not stored, so retrying does not prolong the block.
    const bool over = last_second >= 20 || calls.size() >= 100;
    if (!over) calls.push_back(now);
    res.set_header("X-App-Rate-Limit", "20:1,100:120");
    // last_second was counted before this call was stored, hence the added 1; calls.size() already
    // includes it. A key's first call reports 1:1,1:120.
    res.set_header("X-App-Rate-Limit-Count", std::to_string(last_second + (over ? 0 : 1)) + ":1," +
                                                 std::to_string(calls.size()) + ":120");
    if (over) {
      // Gives the full length of the spent window, not the time left in it. The one-second limit
      // is named first if both are spent.
      res.set_header("Retry-After", last_second >= 20 ? "1" : "120");
      res.set_header("X-Rate-Limit-Type", "application");
    }
    return over;
  }
};

RiotSim::RiotSim(Json data, SimOptions options, std::optional<testcert::CertBundle> certs)
    : state_(std::make_unique<State>()) {
  state_->data = std::move(data);
  // Lookups index these members directly, also through const references, where the JSON library
  // requires the key to exist. Absent ones are therefore made empty here.
  for (const char* member : {"players", "matches", "keys"}) {
    if (!state_->data.contains(member)) {
      state_->data[member] = std::string(member) == "players" ? Json::array() : Json::object();
    }
  }
  state_->options = options;
  if (certs) {
    X509* cert = read_pem<X509>(certs->leaf_cert_pem, PEM_read_bio_X509);
    EVP_PKEY* key = read_pem<EVP_PKEY>(certs->leaf_key_pem, PEM_read_bio_PrivateKey);
    if (cert == nullptr || key == nullptr) throw std::runtime_error("bad certificate");
    server_ = std::make_unique<httplib::SSLServer>(cert, key);
    // The server's TLS context holds its own references to both objects, so the ones made here are
    // released.
    X509_free(cert);
    EVP_PKEY_free(key);
    tls_ = true;
  } else {
    server_ = std::make_unique<httplib::Server>();
  }

  // The handlers keep this reference. State sits on the heap behind state_, and the destructor
  // stops the server before state_ goes away.
  State& s = *state_;
  // Everything passes the key check, the switches and the limits first.
  server_->set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
    // Options are copied under the lock and used after it is released, so a delayed request does
    // not hold up others, and a setter called meanwhile affects only later requests.
    SimOptions options;
    {
      std::lock_guard lock(s.mutex);
      // Recorded before any check, so refused requests show up in requests() too. A missing token
      // is kept apart from an empty one.
      s.seen.push_back({req.target.empty() ? req.path : req.target,
                        req.has_header("X-Riot-Token")
                            ? std::optional(req.get_header_value("X-Riot-Token"))
                            : std::nullopt,
                        req.remote_port});
      s.ports.insert(req.remote_port);
      options = s.options;
    }
    if (options.delay.count() > 0) std::this_thread::sleep_for(options.delay);
    const auto answer = [&res](int status, const std::string& message) {
      res.status = status;
      res.set_content(status_body(status, message).dump(), "application/json;charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    };
    // Comes before the key check, so even a request without a key gets the simulated status.
    if (options.fail_status != 0) return answer(options.fail_status, "Simulated failure");
    const std::string key = req.get_header_value("X-Riot-Token");
    std::lock_guard lock(s.mutex);
    if (key.empty()) return answer(401, "Unauthorized");
    // Checked before the valid list, so a key that stands in both is answered as expired.
    if (s.in("expired", key)) return answer(403, "Forbidden");
    if (!s.in("valid", key)) return answer(401, "Unknown apikey");
    // Only a valid key reaches the counter, and nothing is counted while the limits are off.
    if (options.enforce_rate_limits && s.over_limit(key, res)) {
      return answer(429, "Rate limit exceeded");
    }
    // Lets the server go on to the matching route.
    return httplib::Server::HandlerResponse::Unhandled;
  });

  const auto json = [](httplib::Response& res, const Json& body) {
    res.status = 200;
    res.set_content(body.dump(), "application/json;charset=utf-8");
  };
  const auto not_found = [](httplib::Response& res, const std::string& message) {
    res.status = 404;
    res.set_content(status_body(404, message).dump(), "application/json;charset=utf-8");
  };

  server_->Get(R"(/([a-z]+)/riot/account/v1/accounts/by-riot-id/([^/]+)/([^/]+))",
               [&s, json, not_found](const httplib::Request& req, httplib::Response& res) {
                 std::lock_guard lock(s.mutex);
                 if (!kRoutingValues.count(req.matches[1].str()))
                   return not_found(res, "Not found");
                 for (const auto& p : s.data["players"]) {
                   if (fold_case(p.value("gameName", "")) == fold_case(req.matches[2].str()) &&
                       fold_case(p.value("tagLine", "")) == fold_case(req.matches[3].str())) {
                     // Answers with the spelling in the data, not the one asked for: a request for
                     // "tester" can return "Tester".
                     return json(res, {{"puuid", p["puuid"]},
                                       {"gameName", p["gameName"]},
                                       {"tagLine", p["tagLine"]}});
                   }
                 }
                 not_found(res, "Data not found - No results found for player with riot id " +
                                    std::string(req.matches[2].str()) + "#" +
                                    std::string(req.matches[3].str()));
               });
  // Null means either an unknown player or one of another platform. The summoner route turns that
  // into a 404, the league route into an empty array. The caller holds the lock, also while it
  // uses the pointer.
  const auto on_platform = [&s](const httplib::Request& req) -> const Json* {
    const Json* p = s.player_by_puuid(req.matches[2].str());
    return p != nullptr && p->value("platform", "") == std::string(req.matches[1].str()) ? p
                                                                                         : nullptr;
  };
  server_->Get(
      R"(/([a-z0-9]+)/lol/summoner/v4/summoners/by-puuid/([^/]+))",
      [&s, json, not_found, on_platform](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        const Json* p = on_platform(req);
        if (p == nullptr) return not_found(res, "Data not found - summoner not found");
        json(res, {{"puuid", (*p)["puuid"]},
                   {"profileIconId", p->value("profileIconId", 29)},
                   {"revisionDate", 1765000000000},
                   {"summonerLevel", p->value("summonerLevel", 1)}});
      });
  server_->Get(
      R"(/([a-z0-9]+)/lol/league/v4/entries/by-puuid/([^/]+))",
      [&s, json, not_found, on_platform](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        const Json* p = on_platform(req);
        if (p == nullptr) return json(res, Json::array());
        // A copy, so writing the puuid into each entry leaves the stored data as it was.
        Json leagues = p->value("leagues", Json::array());
        for (auto& league : leagues) league["puuid"] = (*p)["puuid"];
        json(res, leagues);
      });
  server_->Get(
      R"(/([a-z]+)/lol/match/v5/matches/by-puuid/([^/]+)/ids)",
      [&s, json, not_found](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(s.mutex);
        if (!kRoutingValues.count(req.matches[1].str())) return not_found(res, "Not found");
        // A count of 100 passes and 101 gets a 400, whether or not the player exists.
        if (req.has_param("count") && std::stoi(req.get_param_value("count")) > 100) {
          res.status = 400;
          res.set_content(status_body(400, "Bad request - count must be <= 100").dump(),
                          "application/json;charset=utf-8");
          return;
        }
        const Json* p = s.player_by_puuid(req.matches[2].str());
        // A euw1 player's matches are listed under europe only; asking under asia gives an empty
        // array, not an error.
        if (p == nullptr || route_of_platform(p->value("platform", "")) != req.matches[1].str()) {
          return json(res, Json::array());
        }
        json(res, s.match_ids(*p, req));
      });
  // Does not catch the id list above: [^/]+ spans one path segment, and the whole path has to
  // match.
  server_->Get(R"(/([a-z]+)/lol/match/v5/matches/([^/]+))",
               [&s, json, not_found](const httplib::Request& req, httplib::Response& res) {
                 std::lock_guard lock(s.mutex);
                 const Json& matches = s.data["matches"];
                 if (!kRoutingValues.count(req.matches[1].str()) ||
                     !matches.contains(req.matches[2].str())) {
                   return not_found(res, "Data not found - match file not found");
                 }
                 json(res, matches[req.matches[2].str()]);
               });
}

// Destroying a std::thread that is still joinable ends the program, so the listener is joined
// first.
RiotSim::~RiotSim() {
  stop();
}

int RiotSim::start(int port) {
  // The high request count and 30 idle seconds let a client reuse one connection for long, which
  // connections_seen() then counts once.
  server_->set_keep_alive_max_count(100000);
  server_->set_keep_alive_timeout(30);
  // Port 0 takes any free port. Both branches give a value below 1 on failure, which the check
  // below turns into an exception.
  port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                    : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ <= 0) throw std::runtime_error("could not bind a loopback port");
  // Binding is done by now, so the port is known to the caller before the thread has begun to
  // listen.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return port_;
}

void RiotSim::stop() {
  // Makes a call before start(), or a second call, do nothing.
  if (!thread_.joinable()) return;
  // start() can return before the listening loop runs. A stop sent that early could be lost and
  // leave join() waiting, so this first waits for the loop, for ten seconds at most.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && Clock::now() < deadline) std::this_thread::yield();
  server_->stop();
  thread_.join();
}

std::string RiotSim::url_template() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         "/{route}";
}

// Applies from the next request on; one already sleeping keeps the delay it copied.
void RiotSim::set_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(state_->mutex);
  state_->options.delay = delay;
}

void RiotSim::set_fail_status(int status) {
  std::lock_guard lock(state_->mutex);
  state_->options.fail_status = status;
}

void RiotSim::set_rate_limits(bool enforce) {
  std::lock_guard lock(state_->mutex);
  state_->options.enforce_rate_limits = enforce;
}

// Returns a copy, so the caller can read it while further requests arrive.
std::vector<SeenRequest> RiotSim::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->seen;
}

// Counts distinct client ports, so many requests over one kept-alive connection add one.
std::size_t RiotSim::connections_seen() const {
  std::lock_guard lock(state_->mutex);
  return state_->ports.size();
}

}  // namespace brisvane::riotsim
