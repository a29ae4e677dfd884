#pragma once

// The program's command-line arguments and environment as UTF-8. On Windows the C runtime's argv is
// in the ANSI code page, which cannot hold every path; the wide command line is read instead.

#include <optional>
#include <string>
#include <vector>

namespace brisvane::platform {

// Every argument, the program's own name first.
std::vector<std::string> program_arguments(int argc, char** argv);

// An environment variable's value as UTF-8 (read through the wide interface on Windows); absent
// when it is not set.
std::optional<std::string> environment_variable(const char* name);

}  // namespace brisvane::platform
