#pragma once

// Starting a console program on Windows without a console window, its standard output captured
// and its standard input and error on the null device.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brisvane::platform::win {

struct ProcessRun {
  bool started = false;
  std::string start_error;  // why it could not be started
  bool killed = false;      // the bound ran out and it was ended
  unsigned long exit_code = 0;
  std::string output;  // the bytes of its standard output
};

// The full path of `program` looked up in the folders of PATH (with ".exe" added when it has no
// extension). Only PATH is searched: not the program's own folder and not the current folder, so
// a file planted there is never started instead.
std::optional<std::wstring> find_on_path(const std::string& program);

// One argument quoted as the C runtime's command-line parser reads it back.
std::wstring quote_argument(const std::wstring& argument);

// Runs `program` with `args` (UTF-8) created with CREATE_NO_WINDOW, and waits for it, checking
// every 25 ms; once `bound` has passed (when given) it is ended.
ProcessRun run_program(const std::string& program, const std::vector<std::string>& args,
                       std::optional<std::chrono::milliseconds> bound = std::nullopt);

// Console tools write UTF-16 to a pipe (wmic does); the UTF-8 of such output, other output as it
// is.
std::string output_as_utf8(const std::string& bytes);

}  // namespace brisvane::platform::win
