#pragma once

// The program's options:
//   brisvane [--settings FILE]
//   brisvane --serve [--port P] [--token-file FILE | --token T] [--settings FILE]
//   brisvane --help

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace brisvane::shell {

struct CommandLine {
  bool serve = false;
  bool help = false;
  int port = 0;  // 0: an ephemeral port
  std::optional<std::string> token;
  std::optional<std::filesystem::path> token_file;
  std::optional<std::filesystem::path> settings;
};

// `args` without the program name. The error says which option is wrong.
util::Result<CommandLine, std::string> parse_command_line(
    const std::vector<std::string_view>& args);

std::string usage();

}  // namespace brisvane::shell
