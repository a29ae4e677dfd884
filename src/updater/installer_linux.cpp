#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/helper_environment.hpp"
#include "updater/installer.hpp"

namespace brisvane::updater {
namespace {

// apt may wait for its lock or unpack for a while; a run past this is taken as hung.
constexpr std::chrono::minutes kInstallLimit{15};
// Only the end of the installer's output goes into an error text.
constexpr std::size_t kOutputKept = 600;

// Exit codes pkexec uses when the user dismissed the password dialog or may not act as root.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

class AptInstaller final : public PackageInstaller {
 protected:
  InstallResult install_package(const std::filesystem::path& package) override {
    // apt takes a local file only as a path with a slash; the package path is absolute.
    std::vector<std::string> args;
    const bool as_root = geteuid() == 0;
    if (!as_root) args.push_back("pkexec");
    args.insert(args.end(), {"apt-get", "install", "-y", "--no-install-recommends",
                             std::filesystem::absolute(package).string()});
    return run(args, as_root);
  }

 private:
  static InstallResult run(const std::vector<std::string>& args, bool as_root) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
      return InstallResult::failure(std::string("cannot start the installer: ") +
                                    std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    platform::ProgramEnvironment environment;
    const int spawned =
        posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.entries());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned != 0) {
      close(pipe_fds[0]);
      if (spawned == ENOENT) {
        return InstallResult::failure(args[0] + " was not found; install the " + args[0] +
                                      " package to install updates");
      }
      return InstallResult::failure("cannot start " + args[0] + ": " + std::strerror(spawned));
    }

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + kInstallLimit;
    bool timed_out = false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        timed_out = true;
        break;
      }
      pollfd ready{pipe_fds[0], POLLIN, 0};
      const int polled = poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 1000)));
      if (polled < 0 && errno != EINTR) break;
      if (polled <= 0) continue;
      char block[4096];
      const ssize_t got = read(pipe_fds[0], block, sizeof block);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;  // the installer closed its output: it has ended or is ending
      output.append(block, static_cast<std::size_t>(got));
      if (output.size() > 2 * kOutputKept) output.erase(0, output.size() - kOutputKept);
    }
    close(pipe_fds[0]);
    if (timed_out) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timed_out) return InstallResult::failure("the installer did not finish in time");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Installed{};
    if (!as_root && WIFEXITED(status) &&
        (WEXITSTATUS(status) == kPkexecDismissed || WEXITSTATUS(status) == kPkexecNotAuthorized)) {
      return InstallResult::failure("The installation was not authorised.");
    }
    if (output.size() > kOutputKept) output.erase(0, output.size() - kOutputKept);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    std::string text = "the installer failed";
    if (WIFEXITED(status)) text += " with exit code " + std::to_string(WEXITSTATUS(status));
    if (!output.empty()) text += ": " + output;
    return InstallResult::failure(std::move(text));
  }
};

}  // namespace

std::unique_ptr<PackageInstaller> system_package_installer() {
  return std::make_unique<AptInstaller>();
}

std::string package_file_name(const std::string& version) {
  // The version comes from the manifest: only characters a Debian version may hold reach the
  // file name, so it can never name another folder.
  std::string safe;
  for (const char c : version) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                         (c >= 'A' && c <= 'Z') || c == '.' || c == '+' || c == '~' || c == '-';
    safe += allowed ? c : '_';
  }
  return "brisvane_" + safe + ".deb";
}

}  // namespace brisvane::updater
