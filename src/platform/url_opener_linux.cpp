#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/url_opener.hpp"

extern char** environ;

namespace brisvane::platform {

namespace {

bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

}  // namespace

bool is_openable_url(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    if (!is_scheme_char(c)) return false;
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

util::Result<std::monostate, std::string> open_url(const std::string& url) {
  using Out = util::Result<std::monostate, std::string>;
  if (!is_openable_url(url)) return Out::failure(kUrlRefused);
  // An accepted address starts with its scheme, so the opener can never read it as an option.
  static constexpr char kOpener[] = "xdg-open";
  std::array<char*, 3> argv{const_cast<char*>(kOpener), const_cast<char*>(url.c_str()), nullptr};
  // The opener's chatter belongs to no one; it would only land in the program's own output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, kOpener, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    return Out::failure(std::string("Could not start ") + kOpener + ": " + std::strerror(error));
  }
  // The opener can live as long as the browser it starts; it is reaped off the caller's thread
  // so it leaves no zombie and holds up no command.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return std::monostate{};
}

}  // namespace brisvane::platform
