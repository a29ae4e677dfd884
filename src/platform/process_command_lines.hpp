#pragma once

// The command lines of the running League client UI processes, which carry the client's port and
// remote-access token. One backend per operating system, chosen by the build.

#include <memory>
#include <optional>
#include <string>

namespace brisvane::platform {

// A swappable source of client command lines, so tests can hand discovery a fixed text.
class CommandLineSource {
 public:
  virtual ~CommandLineSource() = default;
  // The command lines, one process per line; absent when the query could not run.
  std::optional<std::string> read() const { return do_read(); }

 protected:
  virtual std::optional<std::string> do_read() const = 0;
};

// The real query of this operating system. On Linux it reads /proc: every process whose
// executable name (the base name of argv[0], or the process name) is LeagueClientUx or
// LeagueClientUx.exe, its argv joined with spaces. On Windows it asks PowerShell for the CIM
// process list with CREATE_NO_WINDOW and a time limit.
std::shared_ptr<const CommandLineSource> system_command_line_source();

// A fixed text, for tests and tools.
std::shared_ptr<const CommandLineSource> fixed_command_line_source(std::optional<std::string> text);

}  // namespace brisvane::platform
