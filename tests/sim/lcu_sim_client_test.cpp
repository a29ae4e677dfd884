// Started as a client, the simulator is found in /proc the way the real client UI is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/lcu_sim_process.hpp"

namespace brisvane::testsupport {
namespace {

using namespace std::chrono_literals;

// The argv of every process whose argv[0] is LeagueClientUx.exe.
std::vector<std::vector<std::string>> client_look_alikes() {
  std::vector<std::vector<std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // A process can end between the directory listing and this open, and /proc also holds entries
    // that are not processes. Both simply fail to open and are skipped.
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    if (!in) continue;
    std::ostringstream raw;
    raw << in.rdbuf();
    std::vector<std::string> argv;
    std::istringstream parts(raw.str());
    // The kernel ends each argument with a NUL byte, so splitting on it gives the arguments
    // without an empty one at the end. Kernel threads have an empty cmdline and give an empty
    // list, which is why argv[0] is guarded below.
    for (std::string arg; std::getline(parts, arg, '\0');) argv.push_back(arg);
    if (!argv.empty() && argv[0] == "LeagueClientUx.exe") found.push_back(argv);
  }
  return found;
}

// Position of an argument equal to the whole of `arg`, or -1 when there is none, since 0 is a
// valid position.
std::ptrdiff_t index_of(const std::vector<std::string>& argv, const std::string& arg) {
  const auto it = std::find(argv.begin(), argv.end(), arg);
  return it == argv.end() ? -1 : it - argv.begin();
}

std::ptrdiff_t index_of_prefix(const std::vector<std::string>& argv, const std::string& prefix) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    // Searching backwards from position 0 can match only at the start. So "--app-port=" does not
    // match "--riotclient-app-port=", which contains the same words further in.
    if (argv[i].rfind(prefix, 0) == 0) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// The look-alike carrying this port and token, waiting a bounded time for it to appear.
std::optional<std::vector<std::string>> wait_for_client(int port, const std::string& token) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The body runs before the deadline is looked at, so at least one scan is made.
  do {
    for (const auto& argv : client_look_alikes()) {
      // Both flags must match in full: port 5000 does not match an argument for 50001, and a
      // look-alike started by another test has a different token.
      if (index_of(argv, "--app-port=" + std::to_string(port)) >= 0 &&
          index_of(argv, "--remoting-auth-token=" + token) >= 0) {
        return argv;
      }
    }
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

// Polls until no look-alike carries this port, because a process may stay in /proc for a moment
// after it was told to stop. False means one was still there after ten seconds.
bool no_client_with_port(int port) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  do {
    bool seen = false;
    for (const auto& argv : client_look_alikes())
      seen = seen || index_of(argv, "--app-port=" + std::to_string(port)) >= 0;
    if (!seen) return true;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

TEST(LcuSimAsClient, LooksLikeTheClientAndFollowsARestart) {
  // Kept outside the block so the port can still be checked after the simulator is destroyed.
  int last_port = 0;
  {
    LcuSimProcess sim(LcuSimProcess::Launch::as_client);
    const auto argv = wait_for_client(sim.port(), sim.token());
    ASSERT_TRUE(argv.has_value());
    // The look-alike flags come before the real ones.
    const auto real_port = index_of_prefix(*argv, "--app-port=");
    const auto real_token = index_of_prefix(*argv, "--remoting-auth-token=");
    const auto fake_port = index_of_prefix(*argv, "--riotclient-app-port=");
    const auto fake_token = index_of_prefix(*argv, "--riotclient-auth-token=");
    ASSERT_GE(fake_port, 0);
    ASSERT_GE(fake_token, 0);
    EXPECT_LT(fake_port, real_port);
    EXPECT_LT(fake_token, real_token);
    // The source gives just the two real flags, without the look-alike ones that come first in the
    // process's own arguments.
    EXPECT_EQ(sim.command_line_source()->read(),
              "--app-port=" + std::to_string(sim.port()) + " --remoting-auth-token=" + sim.token());

    // Read before the restart, after which port() gives the new one. The checks below hold
    // together only if the restart moves to another port.
    const int old_port = sim.port();
    sim.restart();
    EXPECT_TRUE(wait_for_client(sim.port(), sim.token()).has_value());
    EXPECT_TRUE(no_client_with_port(old_port));
    EXPECT_EQ(sim.command_line_source()->read(),
              "--app-port=" + std::to_string(sim.port()) + " --remoting-auth-token=" + sim.token());
    last_port = sim.port();
  }
  // The look-alike goes with the simulator.
  EXPECT_TRUE(no_client_with_port(last_port));
}

TEST(LcuSimAsClient, CommandLineSourceIsEmptyOnceTheSimulatorIsGone) {
  // Shared ownership lets the source outlive the simulator. Reading it then gives an empty string
  // and does not fail, just as when no client is running.
  std::shared_ptr<const platform::CommandLineSource> source;
  {
    LcuSimProcess sim;
    source = sim.command_line_source();
    EXPECT_NE(source->read(), "");
  }
  EXPECT_EQ(source->read(), "");
}

}  // namespace
}  // namespace brisvane::testsupport
