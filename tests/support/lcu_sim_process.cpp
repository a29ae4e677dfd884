#include "support/lcu_sim_process.hpp"

#include <cctype>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/lcu_sim_shared.hpp"

namespace brisvane::testsupport {

using Clock = std::chrono::steady_clock;

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string random_token() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::string token;
  // The alphabet has 26 + 26 + 10 = 62 characters. sizeof would give 63, because it counts the
  // terminating zero.
  for (int i = 0; i < 22; ++i) token.push_back(kAlphabet[rd() % 62]);
  return token;
}

// Parses without exceptions. An empty body, such as that of a 204, and text that is not JSON both
// give null.
Json SimResponse::json() const {
  Json parsed = Json::parse(body, nullptr, false);
  return parsed.is_discarded() ? Json(nullptr) : parsed;
}

namespace {

// Reads the current port and token of the shared block, so a restart shows up at once.
class CurrentCommandLine final : public platform::CommandLineSource {
 public:
  using Reader = std::function<std::optional<std::pair<int, std::string>>()>;
  explicit CurrentCommandLine(Reader reader) : reader_(std::move(reader)) {}

 private:
  std::optional<std::string> do_read() const override {
    const auto current = reader_();
    // A simulator that has gone is reported as an empty command line, not as nullopt.
    if (!current) return std::string();
    // For port 51234 and token abc this gives "--app-port=51234 --remoting-auth-token=abc".
    return "--app-port=" + std::to_string(current->first) +
           " --remoting-auth-token=" + current->second;
  }
  Reader reader_;
};

std::string url_encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char matters twice: isalnum is undefined for negative values, and a negative c would
  // give a wrong index into kHex. As an example, '?' is 0x3F and becomes %3F, while '/' is kept.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

int LcuSimProcess::port() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->port;
}

std::string LcuSimProcess::token() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->token;
}

const std::string& LcuSimProcess::ca_pem() const {
  return ca_pem_;
}
// Refers to the member itself, which stop clears, so keep a copy if the name is needed later.
const std::string& LcuSimProcess::state_dir() const {
  return state_dir_;
}
pid_t LcuSimProcess::pid() const {
  return pid_;
}
std::string LcuSimProcess::base_url() const {
  return "https://127.0.0.1:" + std::to_string(port());
}

std::shared_ptr<const platform::CommandLineSource> LcuSimProcess::command_line_source() const {
  // The weak pointer lets the source outlive this object: once the block is gone the lambda
  // returns nullopt, just as it does after stop.
  std::weak_ptr<Shared> weak = shared_;
  return std::make_shared<CurrentCommandLine>(
      [weak]() -> std::optional<std::pair<int, std::string>> {
        auto shared = weak.lock();
        if (!shared) return std::nullopt;
        std::lock_guard lock(shared->mutex);
        if (!shared->alive) return std::nullopt;
        return std::pair{shared->port, shared->token};
      });
}

SimResponse LcuSimProcess::send(const std::string& method, const std::string& path,
                                const std::optional<Json>& body) const {
  // Reads the token at each call, so requests after a restart carry the new one.
  return send_as(token(), method, path, body);
}

Json LcuSimProcess::control(const std::string& method, const std::string& path,
                            const std::optional<Json>& body) const {
  const SimResponse r = send(method, path, body);
  // Also catches a request that got no answer, since its status 0 lies below 200. Set-up steps
  // therefore fail where they happen and not in a later expectation.
  if (r.status < 200 || r.status > 299) {
    throw std::runtime_error("lcu-sim " + method + " " + path + " answered " +
                             std::to_string(r.status) + ": " + r.body);
  }
  return r.json();
}

void LcuSimProcess::phase(const std::string& phase) const {
  control("POST", "/sim/phase", Json{{"phase", phase}});
}

void LcuSimProcess::put_session(const Json& session) const {
  control("PUT", "/sim/session", session);
}

void LcuSimProcess::put_override(const std::string& method, const std::string& path, int status,
                                 const Json& body) const {
  control("PUT", "/sim/override",
          Json{{"method", method}, {"path", path}, {"status", status}, {"body", body}});
}

void LcuSimProcess::delete_override(const std::string& method, const std::string& path) const {
  // The override's path can hold its own ? and &, so it is encoded: "/lol-x/v1/y?a=1" travels as
  // "/lol-x/v1/y%3Fa%3D1". Otherwise its query would mix with this request's.
  control("DELETE", "/sim/override?method=" + url_encode(method) + "&path=" + url_encode(path),
          std::nullopt);
}

void LcuSimProcess::load_scenario(const Json& scenario) const {
  control("POST", "/sim/scenario", scenario);
}

void LcuSimProcess::faults(const SimFault& f) const {
  control("POST", "/sim/faults",
          Json{{"path_prefix", f.path_prefix},
               {"status", f.status},
               {"delay_ms", f.delay_ms},
               {"drop", f.drop},
               {"count", f.count}});
}

Json LcuSimProcess::requests() const {
  return control("GET", "/sim/requests", std::nullopt);
}

void LcuSimProcess::clear_requests() const {
  control("DELETE", "/sim/requests", std::nullopt);
}

void LcuSimProcess::restart() {
  // Must run before the lock is taken. control reads port() and token(), which lock the same
  // mutex, and std::mutex cannot be locked twice by one thread.
  const Json answer = control("POST", "/sim/restart", std::nullopt);
  std::lock_guard lock(shared_->mutex);
  shared_->port = answer.at("port").get<int>();
  shared_->token = answer.at("token").get<std::string>();
}

void LcuSimProcess::reset() const {
  control("POST", "/sim/reset", std::nullopt);
}

Json LcuSimProcess::state() const {
  return control("GET", "/sim/state", std::nullopt);
}

void LcuSimProcess::put_summoner(const Json& summoner) const {
  control("PUT", "/sim/summoner", summoner);
}

Json LcuSimProcess::switch_account(const Json& account) const {
  return control("POST", "/sim/account", account);
}

void LcuSimProcess::put_ranked(const Json& document) const {
  control("PUT", "/sim/ranked", document);
}

void LcuSimProcess::put_region(const Json& document) const {
  control("PUT", "/sim/region", document);
}

void LcuSimProcess::put_queues(const Json& document) const {
  control("PUT", "/sim/queues", document);
}

void LcuSimProcess::put_notifications(const Json& document) const {
  control("PUT", "/sim/notifications", document);
}

namespace {
// Without a puuid the query is left out entirely, which is not the same as sending an empty one.
std::string puuid_query(const std::optional<std::string>& puuid) {
  return puuid ? "?puuid=" + url_encode(*puuid) : std::string();
}
}  // namespace

void LcuSimProcess::put_match_history(const Json& document,
                                      const std::optional<std::string>& puuid) const {
  control("PUT", "/sim/match-history" + puuid_query(puuid), document);
}

void LcuSimProcess::delete_match_history(const std::optional<std::string>& puuid) const {
  control("DELETE", "/sim/match-history" + puuid_query(puuid), std::nullopt);
}

void LcuSimProcess::penalty(double seconds, const std::string& type,
                            const std::string& message) const {
  Json body = {{"seconds", seconds}, {"type", type}};
  // An empty message is left out of the body rather than sent as an empty string.
  if (!message.empty()) body["message"] = message;
  control("POST", "/sim/penalty", body);
}

void LcuSimProcess::clear_penalty() const {
  control("DELETE", "/sim/penalty", std::nullopt);
}

void LcuSimProcess::withhold_events(bool withheld) const {
  control("PUT", "/sim/events", Json{{"withheld", withheld}});
}

void LcuSimProcess::publish_event(const Json& event) const {
  control("POST", "/sim/events/publish", event);
}

Json LcuSimProcess::events_state() const {
  return control("GET", "/sim/events", std::nullopt);
}

bool LcuSimProcess::wait_for_subscribers(int count, std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  // With a zero timeout this returns false without asking, unlike wait_for_phase, which asks at
  // least once.
  while (Clock::now() < deadline) {
    // A missing count reads as -1 and so never satisfies a count of zero or more. Extra
    // subscribers are accepted.
    if (events_state().value("subscribers", -1) >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool LcuSimProcess::wait_for_phase(const std::string& phase,
                                   std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Uses send rather than control, so a faulty or dropped answer only means another try. These
    // polls are ordinary client requests: they appear in the request log and use up faults set for
    // this path.
    const SimResponse r = send("GET", "/lol-gameflow/v1/gameflow-phase");
    if (r.status == 200 && r.json() == phase) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace brisvane::testsupport
