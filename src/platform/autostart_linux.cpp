#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/autostart.hpp"
#include "platform/folders.hpp"

namespace brisvane::platform {

namespace {

using PathResult = util::Result<std::filesystem::path, std::string>;
using DoneResult = util::Result<Done, std::string>;

std::string entry_text(const std::filesystem::path& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Brisvane\n"
         "Exec=" +
         desktop_exec_value(program.string()) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// A boolean key of the main group; `absent` when it is missing or not a boolean.
bool boolean_key(GKeyFile* file, const char* key, bool absent) {
  GError* error = nullptr;
  const gboolean value = g_key_file_get_boolean(file, G_KEY_FILE_DESKTOP_GROUP, key, &error);
  if (error != nullptr) {
    g_error_free(error);
    return absent;
  }
  return value != FALSE;
}

// Whether a desktop session starts the entry at sign-in. The desktops' own settings tools turn
// an entry off by writing Hidden=true or X-GNOME-Autostart-enabled=false into it rather than
// deleting it; and a session ignores an entry that does not read as a desktop entry at all.
bool session_starts_entry(const std::filesystem::path& entry) {
  GKeyFile* file = g_key_file_new();
  GError* error = nullptr;
  bool starts = g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, &error) &&
                g_key_file_has_group(file, G_KEY_FILE_DESKTOP_GROUP);
  if (error != nullptr) g_error_free(error);
  if (starts) {
    starts = !boolean_key(file, G_KEY_FILE_DESKTOP_KEY_HIDDEN, false) &&
             boolean_key(file, "X-GNOME-Autostart-enabled", true);
  }
  g_key_file_free(file);
  return starts;
}

std::string failed_enable(const std::string& what, const std::filesystem::path& entry,
                          const std::string& cause) {
  return "Could not enable startup: could not " + what + " " + entry.string() + ": " + cause;
}

}  // namespace

std::string desktop_exec_value(std::string_view program) {
  // Two layers: inside a quoted argument ", `, $ and \ take a backslash; then the key's value
  // is a string, whose own escapes (\\, \n, \t, \r) apply on top. "%" starts a field code
  // anywhere in Exec, so a literal one is doubled.
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      case '%':
        value += "%%";
        break;
      default:
        value += c;
    }
  }
  return value;
}

PathResult autostart_entry_path() {
  auto config = config_dir();
  if (!config) return config;
  return config.value() / "autostart" / "brisvane.desktop";
}

PathResult current_executable() {
  // Read once, at the first call (start-up): a package upgrade renames the new program over the
  // old file, after which the link names the old, deleted one.
  static const PathResult first = [] {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return PathResult::failure(error.message());
    return PathResult(strip_deleted_mark(path.string()));
  }();
  return first;
}

bool get_start_on_boot() {
  const auto entry = autostart_entry_path();
  if (!entry) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(entry.value(), error) &&
         session_starts_entry(entry.value());
}

DoneResult enable_start_on_boot(const std::filesystem::path& program) {
  const auto entry = autostart_entry_path();
  if (!entry) return DoneResult::failure("Could not enable startup: " + entry.error());
  std::error_code error;
  std::filesystem::create_directories(entry.value().parent_path(), error);
  if (error) return DoneResult::failure("Could not enable startup: " + error.message());

  // Written whole and renamed into place, so a session starting meanwhile never reads half an
  // entry and a second enable simply replaces the first.
  auto temporary = entry.value();
  temporary += ".tmp-" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      return DoneResult::failure(failed_enable("create", temporary, std::strerror(errno)));
    }
    out << entry_text(program);
    out.close();
    if (!out) {
      const std::string cause = std::strerror(errno);
      std::filesystem::remove(temporary, error);
      return DoneResult::failure(failed_enable("write", temporary, cause));
    }
  }
  std::filesystem::rename(temporary, entry.value(), error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return DoneResult::failure(
        failed_enable("put the entry in place at", entry.value(), error.message()));
  }
  return Done{};
}

void disable_start_on_boot() {
  const auto entry = autostart_entry_path();
  if (!entry) return;
  std::error_code ignored;
  std::filesystem::remove(entry.value(), ignored);
}

DoneResult set_start_on_boot(bool enabled) {
  if (!enabled) {
    disable_start_on_boot();
    return Done{};
  }
  const auto program = current_executable();
  if (!program) return DoneResult::failure("Could not find app executable: " + program.error());
  return enable_start_on_boot(program.value());
}

DoneResult cleanup_duplicate_uninstall_entries(const std::string&) {
  return Done{};
}

}  // namespace brisvane::platform
