#pragma once

// Runs a short query program (a registry or firmware query) and takes its standard output, with a
// hard time bound: a query that hangs must not hold up start-up.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brisvane::platform {

inline constexpr std::chrono::milliseconds kQueryProgramBound{900};

// Starts `program` (looked up on PATH) with `args`, without a console window, standard input and
// error on the null device. Checks every 25 ms whether it has ended; once `bound` has passed it is
// killed. Its output when it exited with code 0 and the output is valid UTF-8; otherwise nothing
// (also when it cannot be started or was killed).
std::optional<std::string> run_bounded(const std::string& program,
                                       const std::vector<std::string>& args,
                                       std::chrono::milliseconds bound = kQueryProgramBound);

}  // namespace brisvane::platform
