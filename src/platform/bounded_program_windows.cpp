#include "platform/bounded_program.hpp"
#include "platform/windows_process.hpp"
#include "util/text.hpp"

namespace brisvane::platform {

std::optional<std::string> run_bounded(const std::string& program,
                                       const std::vector<std::string>& args,
                                       std::chrono::milliseconds bound) {
  const auto run = win::run_program(program, args, bound);
  if (!run.started || run.killed || run.exit_code != 0) return std::nullopt;
  std::string output = win::output_as_utf8(run.output);
  if (util::sanitize_utf8(output) != output) return std::nullopt;
  return output;
}

}  // namespace brisvane::platform
