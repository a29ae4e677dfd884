/*
 * Turns the command line into Options, or into a message that main prints above the usage text.
 * Arguments are read left to right and a repeated option keeps its last value, but the decoy flag
 * is looked for first and overrides everything else.
 */
#include "options.hpp"

#include <charconv>
#include <string_view>

namespace brisvane::lcusim {

util::Result<Options, std::string> parse_options(int argc, char** argv) {
  using Failure = util::Result<Options, std::string>;
  Options o;
  // The decoy's look-alike arguments mean nothing to it; its flag comes last.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == kDecoyFlag) {
      o.decoy = true;
      return o;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--as-client") {
      o.as_client = true;
      continue;
    }
    if (arg == "--withhold-events") {
      o.withhold_events = true;
      continue;
    }
    if (arg == "--exit-with-parent") {
      o.exit_with_parent = true;
      continue;
    }
    if (i + 1 >= argc) return Failure::failure("missing value after " + std::string(arg));
    // The next argument is taken as it stands, even if it starts with dashes.
    const std::string_view value = argv[++i];
    if (arg == "--port") {
      int port = -1;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      // from_chars stops at the first character that doesn't fit, so the end check is what rejects
      // 80x; ec covers empty and overflowing values.
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
        return Failure::failure("--port needs a number 0-65535");
      o.port = port;
    } else if (arg == "--token") {
      o.token = value;
    } else if (arg == "--state-dir") {
      o.state_dir = value;
    } else if (arg == "--scenario") {
      o.scenario_file = std::string(value);
    } else {
      return Failure::failure("unknown argument " + std::string(arg));
    }
  }
  if (!o.decoy && o.state_dir.empty()) return Failure::failure("--state-dir is required");
  return o;
}

}  // namespace brisvane::lcusim
