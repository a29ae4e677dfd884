// The program itself, in serve mode: it ends promptly on SIGTERM even while an icon download
// waits on a Data Dragon that never answers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "net/loopback_server.hpp"
#include "shell/temp_dir.hpp"

extern char** environ;

namespace brisvane::shell {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Holds every request until released (or a minute has passed), as a stalled network would.
class StalledServer {
 public:
  StalledServer() {
    server_.server().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++requests_;
      changed_.notify_all();
      changed_.wait_for(lock, 60s, [this] { return released_; });
      res.status = 503;
    });
    server_.start();
  }
  ~StalledServer() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  std::string base_url() const { return server_.base_url(); }
  bool wait_for_request() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [this] { return requests_ > 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int requests_ = 0;
  bool released_ = false;
  brisvane::testing::LoopbackServer server_;  // last: stopped before the members it uses go
};

// The program with its standard output on a pipe; killed and reaped if the test leaves early.
class ServedProcess {
 public:
  explicit ServedProcess(const std::filesystem::path& settings) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string program = BRISVANE_PROGRAM;
    const std::string settings_text = settings.string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--serve"),
                               const_cast<char*>("--settings"),
                               const_cast<char*>(settings_text.c_str()), nullptr};
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = fdopen(out[0], "r");
    if (spawned != 0) throw std::runtime_error("could not start " + program);
  }
  ~ServedProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ != nullptr) fclose(out_);
  }

  // The first line the program prints.
  std::string first_line() {
    char buffer[512] = {};
    if (fgets(buffer, sizeof buffer, out_) == nullptr) return "";
    return buffer;
  }
  // The wait status once the process has ended, or absent after `limit`.
  std::optional<int> wait_for_end(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

TEST(ProgramExit, SigtermEndsServeModeWhileAnIconDownloadIsStalled) {
  StalledServer ddragon;
  testing::TempDir temp;
  const auto settings =
      temp.write("settings.json", json({{"ddragon_base_url", ddragon.base_url()},
                                        {"data_dir", (temp.path() / "data").string()}})
                                      .dump());
  ServedProcess program(settings);

  const std::string line = program.first_line();
  std::smatch found;
  const std::regex serving(R"(^Serving on http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)\n$)");
  ASSERT_TRUE(std::regex_match(line, found, serving)) << line;
  httplib::Client client("127.0.0.1", std::stoi(found[1]));
  client.set_read_timeout(20s);
  const json message = {
      {"id", 1},
      {"kind", "command"},
      {"name", "prepare_champion_art_cache"},
      {"args", {{"version", "16.11.1"}, {"champions", {{{"name", "Ahri"}, {"key", "Ahri"}}}}}}};
  const auto answer = client.Post("/bridge", {{"X-Brisvane-Token", found[2].str()}}, message.dump(),
                                  "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(json::parse(answer->body), json({{"id", 1}, {"ok", true}, {"value", json::object()}}));
  ASSERT_TRUE(ddragon.wait_for_request());

  // The download's own time limit is 20 s; the program must not sit it out.
  ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
  const auto status = program.wait_for_end(10s);
  ASSERT_TRUE(status) << "still running 10 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
}  // namespace brisvane::shell
