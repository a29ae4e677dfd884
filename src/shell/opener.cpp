#include "shell/opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace brisvane::shell {

bool is_openable_url(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

util::Result<Opened, std::string> open_url(const std::string& url, const std::string& opener) {
  using Out = util::Result<Opened, std::string>;
  if (!is_openable_url(url)) {
    return Out::failure("Refusing to open \"" + url +
                        "\": only http, https, mailto and tel addresses can be opened.");
  }
  // The scheme check above also means the URL never begins with "-", so the opener cannot
  // mistake it for an option.
  std::array<char*, 3> argv{const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()),
                            nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    return Out::failure("Could not start " + opener + ": " + std::strerror(error));
  }
  // The opener may live as long as the browser it starts; reap it off the caller's thread so it
  // leaves no zombie and ties up no command task.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  }).detach();
  return Opened{};
}

}  // namespace brisvane::shell
