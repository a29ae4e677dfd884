#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/process_command_lines.hpp"

namespace brisvane::platform {

namespace {

bool is_client_name(std::string_view name) {
  return name == "LeagueClientUx" || name == "LeagueClientUx.exe";
}

std::string_view base_name(std::string_view path) {
  // Under Wine argv[0] can be a Windows path, so both separators count.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The whole file, or absent when it cannot be read: the process ended meanwhile (reading its
// files then fails with "No such process", which a C++ stream would throw), or it belongs to
// someone else.
std::optional<std::string> read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  std::array<char, 4096> buffer{};
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got > 0) {
      text.append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      ::close(fd);
      if (got < 0) return std::nullopt;
      return text;
    }
  }
}

// The command line of one process when it is a client process; absent otherwise.
std::optional<std::string> client_command_line(const std::string& pid) {
  const std::string dir = "/proc/" + pid;
  auto cmdline = read_file(dir + "/cmdline");
  // A kernel thread or a process that vanished has no command line.
  if (!cmdline || cmdline->empty()) return std::nullopt;

  const std::string_view argv0(cmdline->c_str());
  bool wanted = is_client_name(base_name(argv0));
  if (!wanted) {
    auto comm = read_file(dir + "/comm");
    if (!comm) return std::nullopt;
    while (!comm->empty() && comm->back() == '\n') comm->pop_back();
    wanted = is_client_name(*comm);
  }
  if (!wanted) return std::nullopt;

  // argv is NUL-separated with a trailing NUL; the lines joined with spaces read like the
  // command line the client was started with.
  while (!cmdline->empty() && cmdline->back() == '\0') cmdline->pop_back();
  for (char& c : *cmdline) {
    if (c == '\0') c = ' ';
  }
  return cmdline;
}

class ProcCommandLineSource final : public CommandLineSource {
 protected:
  std::optional<std::string> do_read() const override {
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) return std::nullopt;
    std::string out;
    while (const dirent* entry = readdir(proc.get())) {
      const std::string_view name(entry->d_name);
      if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
          })) {
        continue;
      }
      if (auto line = client_command_line(std::string(name))) {
        out += *line;
        out += '\n';
      }
    }
    return out;
  }
};

}  // namespace

std::shared_ptr<const CommandLineSource> system_command_line_source() {
  return std::make_shared<ProcCommandLineSource>();
}

}  // namespace brisvane::platform
