#pragma once

#include <optional>
#include <string>

#include "util/result.hpp"

namespace brisvane::lcusim {

struct Options {
  int port = 0;       // 0: any free port
  std::string token;  // empty: a random one
  std::string state_dir;
  std::optional<std::string> scenario_file;
  bool as_client = false;
  // Ends (as on SIGTERM) when the process that started it dies, so a crashed test leaves no
  // simulator behind.
  bool exit_with_parent = false;
  // The event stream accepts subscribers and sends them nothing, so only polling sees changes.
  bool withhold_events = false;
  bool decoy = false;  // internal: this process is the look-alike of the client UI
};

// The decoy's hidden flag; the decoy gets the look-alike client arguments before it.
inline constexpr const char* kDecoyFlag = "--lcu-sim-decoy";

util::Result<Options, std::string> parse_options(int argc, char** argv);

inline constexpr const char* kUsage =
    "usage: lcu-sim --state-dir DIR [--port P] [--token T] [--scenario FILE] [--as-client]\n"
    "               [--exit-with-parent] [--withhold-events]\n";

}  // namespace brisvane::lcusim
