#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/bounded_program.hpp"
#include "platform/helper_environment.hpp"
#include "util/text.hpp"

namespace brisvane::platform {
namespace {

constexpr int kCheckIntervalMs = 25;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Reads what is there without blocking; false at end of file or on an error.
bool drain(int fd, std::string& out) {
  std::array<char, 4096> buffer{};
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) {
      out.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
}

}  // namespace

std::optional<std::string> run_bounded(const std::string& program,
                                       const std::vector<std::string>& args,
                                       std::chrono::milliseconds bound) {
  std::array<int, 2> pipe_fds{};
  if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0) return std::nullopt;
  Fd read_end(pipe_fds[0]);
  Fd write_end(pipe_fds[1]);
  if (::fcntl(read_end.get(), F_SETFL, O_NONBLOCK) != 0) return std::nullopt;

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, write_end.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  ProgramEnvironment environment;
  const int spawned =
      posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.entries());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  write_end.reset();

  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::string output;
  bool open = true;
  int status = 0;
  while (true) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::nullopt;
    }
    // Reading while waiting keeps a program with much output from blocking on a full pipe.
    if (open) {
      pollfd ready{read_end.get(), POLLIN, 0};
      ::poll(&ready, 1, kCheckIntervalMs);
      open = drain(read_end.get(), output);
    } else {
      ::poll(nullptr, 0, kCheckIntervalMs);
    }
  }
  // What the program wrote before it ended; a child it left behind holding the pipe is not
  // waited for.
  if (open) drain(read_end.get(), output);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (util::sanitize_utf8(output) != output) return std::nullopt;
  return output;
}

}  // namespace brisvane::platform
