// LcuSimProcess on Linux: the simulator as a child process, and cpp-httplib to talk to it.

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/lcu_sim_process.hpp"
#include "support/lcu_sim_shared.hpp"

extern char** environ;

namespace brisvane::testsupport {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kStopTimeout = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Reaps the child if it has ended. A child that is no longer ours to wait for counts as ended.
bool exited(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno == ECHILD);
}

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
    throw std::invalid_argument("unsupported method " + method);
  };
  const httplib::Result result = send();
  if (!result) return SimResponse{};
  return SimResponse{result->status, result->body};
}

}  // namespace

LcuSimProcess::LcuSimProcess(Launch launch, std::optional<std::string> scenario_file)
    : shared_(std::make_shared<Shared>()) {
  std::string pattern = (fs::temp_directory_path() / "lcu-sim-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("lcu-sim: cannot create a state folder");
  state_dir_ = pattern;
  shared_->token = random_token();

  std::vector<std::string> args = {BRISVANE_LCU_SIM_PATH, "--port",      "0",       "--token",
                                   shared_->token,        "--state-dir", state_dir_};
  if (scenario_file) {
    args.push_back("--scenario");
    args.push_back(*scenario_file);
  }
  if (launch == Launch::as_client) args.push_back("--as-client");
  // A test binary that crashes must not leave the simulator running until CTest's time-out.
  args.push_back("--exit-with-parent");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = state_dir_ + "/stdout.log";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fs::remove_all(state_dir_);
    throw std::runtime_error(std::string("lcu-sim: cannot start ") + BRISVANE_LCU_SIM_PATH);
  }

  const auto deadline = Clock::now() + kStartTimeout;
  std::optional<std::string> ready;
  while (!(ready = read_file(fs::path(state_dir_) / "ready")) || ready->empty()) {
    const bool ended = exited(pid_);
    if (ended || Clock::now() > deadline) {
      if (ended) pid_ = -1;
      stop();
      throw std::runtime_error("lcu-sim did not become ready");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  shared_->port = std::stoi(*ready);
  ca_pem_ = read_file(fs::path(state_dir_) / "ca.pem").value_or("");
}

LcuSimProcess::~LcuSimProcess() {
  stop();
}

void LcuSimProcess::stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->alive = false;
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + kStopTimeout;
    bool reaped = false;
    while (!(reaped = exited(pid_)) && Clock::now() < deadline) {
      std::this_thread::sleep_for(kPollInterval);
    }
    if (!reaped) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  std::error_code ec;
  if (!state_dir_.empty()) fs::remove_all(state_dir_, ec);
  state_dir_.clear();
}

SimResponse LcuSimProcess::send_as(const std::optional<std::string>& token,
                                   const std::string& method, const std::string& path,
                                   const std::optional<Json>& body) const {
  return request(port(), state_dir_ + "/ca.pem", token, method, path, body);
}

}  // namespace brisvane::testsupport
