#include <glib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/helper_environment.hpp"
#include "platform/url_opener.hpp"

namespace brisvane::platform {

namespace {

// The system's own words for the usual reasons a program cannot be started (GLib's message
// wraps them in a sentence of its own); GLib's message for the rest.
std::string spawn_failure_cause(const GError* error) {
  if (error->domain == G_SPAWN_ERROR) {
    switch (error->code) {
      case G_SPAWN_ERROR_NOENT:
        return std::strerror(ENOENT);
      case G_SPAWN_ERROR_ACCES:
        return std::strerror(EACCES);
      case G_SPAWN_ERROR_PERM:
        return std::strerror(EPERM);
      case G_SPAWN_ERROR_NOEXEC:
        return std::strerror(ENOEXEC);
      case G_SPAWN_ERROR_NOMEM:
        return std::strerror(ENOMEM);
      default:
        break;
    }
  }
  return error->message;
}

}  // namespace

util::Result<std::monostate, std::string> open_url(const std::string& url) {
  using Out = util::Result<std::monostate, std::string>;
  if (!is_openable_url(url)) return Out::failure(kUrlRefused);
  // An accepted address starts with its scheme, so the opener can never read it as an option.
  static constexpr char kOpener[] = "xdg-open";
  std::array<gchar*, 3> argv{const_cast<gchar*>(kOpener), const_cast<gchar*>(url.c_str()), nullptr};
  // Without G_SPAWN_LEAVE_DESCRIPTORS_OPEN the child keeps only standard input (from /dev/null),
  // output and error, so no socket or file of ours stays open in the browser. Without
  // G_SPAWN_DO_NOT_REAP_CHILD GLib starts the opener through an intermediate child that exits at
  // once and is reaped before this call returns: the opener, which can live as long as the
  // browser it starts, is then no child of ours, and nothing (no main loop, which serve mode
  // lacks, and no thread) has to wait for it. Its chatter would only land in our own output.
  GError* error = nullptr;
  ProgramEnvironment environment;
  const gboolean started =
      g_spawn_async(nullptr, argv.data(), environment.entries(),
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, &error);
  if (!started) {
    std::string cause = spawn_failure_cause(error);
    g_error_free(error);
    return Out::failure(std::string("Could not start ") + kOpener + ": " + cause);
  }
  return std::monostate{};
}

}  // namespace brisvane::platform
