/*
 * Starts real processes with chosen argument lists and checks which of them the system's command
 * line source reports, as lines of arguments joined by spaces. The fixture's start() returns once
 * /proc shows the new program, so a following read() can be expected to see it, and it records the
 * process for TearDown to kill and reap. The tests cover matching by program path or process name,
 * ended processes, and scans while other processes come and go. The source with fixed text is
 * checked without any process.
 */
#include "platform/process_command_lines.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace brisvane::platform {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so "--app-port=1" is not found in a line that ends in "--app-port=1234".
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SystemCommandLines : public ::testing::Test {
 protected:
  // The idle program does not end by itself, so each child is killed and then waited for, which
  // keeps it from staying behind as a zombie.
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Starts the idle process with the given argv (argv[0] included) and waits until the new
  // program runs under it, which /proc shows once exec has happened.
  pid_t start(std::vector<std::string> argv, const std::string& expected_comm = "") {
    // The pointers refer to the strings in argv, this function's own copy, which must stay
    // unchanged until the spawn. The closing null marks the end of the list.
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    // The same idle binary runs whatever argv[0] says, so a test can claim any program path
    // without such a file existing.
    EXPECT_EQ(posix_spawn(&pid, BRISVANE_IDLE_PROCESS, nullptr, nullptr, raw.data(), environ), 0);
    children_.push_back(pid);
    std::string cmdline;
    // Mirrors the layout of /proc/<pid>/cmdline, where a zero byte follows every argument, the
    // last one included.
    for (const auto& a : argv) cmdline += a + '\0';
    EXPECT_TRUE(wait_until([&] {
      // The command line is right as soon as exec is done, but the program renames itself only
      // later, in its main. A test that relies on the process name therefore has to wait for comm
      // too, which ends in a line break.
      return read("/proc/" + std::to_string(pid) + "/cmdline") == cmdline &&
             (expected_comm.empty() ||
              read("/proc/" + std::to_string(pid) + "/comm") == expected_comm + "\n");
    })) << "child did not start";
    return pid;
  }

  // Reads to the end of the stream without asking for a size, because files in /proc report 0. A
  // process that is gone gives "".
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Checks once more after the deadline, so a condition that came true while this thread was not
  // scheduled still counts.
  template <typename F>
  static bool wait_until(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      std::this_thread::yield();
    }
    return condition();
  }

  std::vector<pid_t> children_;
};

TEST_F(SystemCommandLines, FindsClientProcessesByProgramOrProcessName) {
  // The first two are decoys that contain the client's name with something before or after it. The
  // next three match through the last part of argv[0], after a slash or a backslash, with or
  // without ".exe". The wine64-preloader one can be found only by its process name, whose 14
  // characters fit the kernel's limit of 15.
  start({"NotLeagueClientUx.exe", "--app-port=1"});
  start({"LeagueClientUx.exe.bak", "--app-port=2"});
  start({"LeagueClientUx.exe", "--app-port=1234", "--remoting-auth-token=abc"});
  start({"/opt/Riot Games/LeagueClientUx", "--app-port=4321"});
  start({"C:\\Riot Games\\League of Legends\\LeagueClientUx.exe", "--app-port=5555"});
  start({"wine64-preloader", "--set-comm", "LeagueClientUx", "--app-port=777"}, "LeagueClientUx");

  const auto text = system_command_line_source()->read();
  ASSERT_TRUE(text.has_value());
  const auto lines = lines_of(*text);
  EXPECT_TRUE(contains(lines, "LeagueClientUx.exe --app-port=1234 --remoting-auth-token=abc"));
  EXPECT_TRUE(contains(lines, "/opt/Riot Games/LeagueClientUx --app-port=4321"));
  EXPECT_TRUE(
      contains(lines, "C:\\Riot Games\\League of Legends\\LeagueClientUx.exe --app-port=5555"));
  EXPECT_TRUE(contains(lines, "wine64-preloader --set-comm LeagueClientUx --app-port=777"));
  // Other client-like processes may run on a shared machine, so the decoys are checked by name.
  EXPECT_FALSE(contains(lines, "NotLeagueClientUx.exe --app-port=1")) << *text;
  EXPECT_FALSE(contains(lines, "LeagueClientUx.exe.bak --app-port=2")) << *text;
}

TEST_F(SystemCommandLines, AnEndedProcessIsNoLongerListed) {
  const pid_t pid = start({"LeagueClientUx.exe", "--app-port=999"});
  ASSERT_TRUE(contains(lines_of(*system_command_line_source()->read()),
                       "LeagueClientUx.exe --app-port=999"));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // The child is already reaped and its id may be given to another process, so TearDown must not
  // signal it again.
  children_.clear();
  EXPECT_EQ(system_command_line_source()->read()->find("--app-port=999"), std::string::npos);
}

// Processes end all the time while the scan runs (a build, a browser); one that ends between the
// scan opening its command line and reading it must be skipped, not fail the whole query.
TEST_F(SystemCommandLines, ProcessesEndingDuringTheScanAreSkipped) {
  // This process lives through all the scans and gives them something that has to be found.
  start({"LeagueClientUx", "--app-port=4242"});
  std::atomic<bool> scanning{true};
  std::vector<std::thread> churn;
  for (int n = 0; n < 4; ++n) {
    // Each thread starts and reaps short-lived processes without pause until scanning turns false.
    // It uses that flag by reference, so the threads must be joined before the flag goes out of
    // scope.
    churn.emplace_back([&] {
      char program[] = "/bin/true";
      char* argv[] = {program, nullptr};
      while (scanning) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0) {
          waitpid(pid, nullptr, 0);
        }
      }
    });
  }
  const auto source = system_command_line_source();
  int listed = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    try {
      const auto text = source->read();
      if (text && contains(lines_of(*text), "LeagueClientUx --app-port=4242")) ++listed;
    } catch (const std::exception& e) {
      // Records the failure and leaves the loop instead of the test, because the threads still
      // have to be stopped and joined. Destroying a joinable std::thread ends the whole program.
      ADD_FAILURE() << "the scan failed: " << e.what();
      break;
    }
  }
  scanning = false;
  for (auto& thread : churn) thread.join();
  // Without this, scans that returned nothing at all would pass as well.
  EXPECT_GT(listed, 0);
}

TEST(FixedCommandLines, HandsBackTheGivenText) {
  EXPECT_EQ(fixed_command_line_source("a --app-port=1\nb")->read(), "a --app-port=1\nb");
  // Having no text is handed through as nullopt and not turned into "".
  EXPECT_EQ(fixed_command_line_source(std::nullopt)->read(), std::nullopt);
}

}  // namespace
}  // namespace brisvane::platform
