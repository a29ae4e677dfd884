/*
 * Runs the simulator as a child process and drives it over HTTPS. The constructor makes a
 * temporary state folder, starts the binary and waits for its ready file, which holds the port.
 * After that, send and send_as return whatever answer comes, while the /sim helpers go through
 * control, which throws on a status outside 200 to 299. Port and token live in a locked block that
 * restart updates and that command line sources read. stop ends the child and removes the folder.
 */
#include "support/lcu_sim_process.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child gets
// the same environment.
extern char** environ;

namespace brisvane::testsupport {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Held apart from the process object because a command line source may outlive it. The mutex
// guards the other three members, so a reader never sees a new port with an old token.
struct LcuSimProcess::Shared {
  mutable std::mutex mutex;
  int port = 0;
  std::string token;
  bool alive = true;
};

namespace {

// Passing the start limit makes the constructor throw; passing the stop limit leads to SIGKILL.
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Tells a file that cannot be opened (nullopt) from one that exists but is still empty, which the
// start-up wait relies on.
std::optional<std::string> read_file(const fs::path& path) {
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

// Reaps the child if it has ended. A child that is no longer ours to wait for counts as ended.
bool exited(pid_t pid) {
  int status = 0;
  // WNOHANG makes waitpid return 0 at once while the child is running, so this can be polled.
  const pid_t r = waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

}  // namespace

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

// Opens a new client for every call, so nothing is left over from an earlier port or token after a
// restart.
SimResponse request(int port, const std::string& ca_file, const std::optional<std::string>& token,
                    const std::string& method, const std::string& path,
                    const std::optional<Json>& body) {
  httplib::SSLClient client("127.0.0.1", port);
  // A file path rather than an in-memory store: with a store, cpp-httplib still loads the whole
  // system bundle for every client, which costs tens of milliseconds per request.
  client.set_ca_cert_path(ca_file.c_str());
  client.enable_server_certificate_verification(true);
  client.set_tcp_nodelay(true);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(30, 0);
  // Without a token no Authorization header is sent at all, which differs from sending an empty
  // password.
  if (token) client.set_basic_auth("riot", token->c_str());

  // cpp-httplib's server refuses a POST or PUT without a body, so send {} when none is given, as
  // the League client's users do.
  const std::string payload = body ? body->dump() : std::string("{}");
  const char* type = "application/json";
  auto send = [&]() -> httplib::Result {
    if (method == "GET") return client.Get(path.c_str());
    if (method == "POST") return client.Post(path.c_str(), payload, type);
    if (method == "PUT") return client.Put(path.c_str(), payload, type);
    if (method == "PATCH") return client.Patch(path.c_str(), payload, type);
    if (method == "DELETE")
      return body ? client.Delete(path.c_str(), payload, type) : client.Delete(path.c_str());
    // An unknown method is a mistake in the test, so it throws instead of looking like a failed
    // request.
    throw std::invalid_argument("unsupported method " + method);
  };
  const httplib::Result result = send();
  // No HTTP answer arrived, for instance because the connection was refused or dropped, TLS
  // verification failed or the time ran out. The default response stands for all of these.
  if (!result) return SimResponse{};
  return SimResponse{result->status, result->body};
}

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

LcuSimProcess::LcuSimProcess(Launch launch, std::optional<std::string> scenario_file)
    : shared_(std::make_shared<Shared>()) {
  std::string pattern = (fs::temp_directory_path() / "lcu-sim-XXXXXX").string();
  // mkdtemp replaces the X characters in the string itself, so the pattern afterwards holds the
  // real folder name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("lcu-sim: cannot create a state folder");
  state_dir_ = pattern;
  shared_->token = random_token();

  // Port 0 leaves the choice to the simulator, and the ready file tells which port it took.
  std::vector<std::string> args = {BRISVANE_LCU_SIM_PATH, "--port",      "0",       "--token",
                                   shared_->token,        "--state-dir", state_dir_};
  if (scenario_file) {
    args.push_back("--scenario");
    args.push_back(*scenario_file);
  }
  if (launch == Launch::as_client) args.push_back("--as-client");
  // A test binary that crashes must not leave the simulator running until CTest's time-out.
  args.push_back("--exit-with-parent");
  // argv points into the strings of args, so args must not change from here until the child has
  // been started. The null pointer ends the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = state_dir_ + "/stdout.log";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn returns the error number itself. A throwing constructor runs no destructor, so the
  // failure branch below has to remove the folder.
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fs::remove_all(state_dir_);
    throw std::runtime_error(std::string("lcu-sim: cannot start ") + BRISVANE_LCU_SIM_PATH);
  }

  const auto deadline = Clock::now() + kStartTimeout;
  std::optional<std::string> ready;
  // The file can be visible before its text has been written, so an empty one counts as not ready
  // yet.
  while (!(ready = read_file(fs::path(state_dir_) / "ready")) || ready->empty()) {
    const bool ended = exited(pid_);
    if (ended || Clock::now() > deadline) {
      // The ended child has already been reaped and its pid may be given to another process, so
      // stop must not send it a signal.
      if (ended) pid_ = -1;
      stop();
      throw std::runtime_error("lcu-sim did not become ready");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  shared_->port = std::stoi(*ready);
  // A copy of the CA text for callers; requests themselves use the file in the state folder.
  ca_pem_ = read_file(fs::path(state_dir_) / "ca.pem").value_or("");
}

LcuSimProcess::~LcuSimProcess() {
  stop();
}

// Can be called twice: the pid becomes -1 and the folder name empty, so a second call has nothing
// left to end or remove.
void LcuSimProcess::stop() {
  {
    std::lock_guard lock(shared_->mutex);
    // Set before the signal, so command line sources stop naming this port before the process goes
    // away.
    shared_->alive = false;
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + kStopTimeout;
    bool reaped = false;
    while (!(reaped = exited(pid_)) && Clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
    }
    // The child ignored SIGTERM for 5 seconds. SIGKILL cannot be ignored, so the blocking waitpid
    // that follows returns and leaves no zombie.
    if (!reaped) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  std::error_code ec;
  // The error_code form does not throw for file system errors, which matters because the
  // destructor calls stop.
  if (!state_dir_.empty()) fs::remove_all(state_dir_, ec);
  state_dir_.clear();
}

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

SimResponse LcuSimProcess::send_as(const std::optional<std::string>& token,
                                   const std::string& method, const std::string& path,
                                   const std::optional<Json>& body) const {
  return request(port(), state_dir_ + "/ca.pem", token, method, path, body);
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
