#pragma once

// The secret that guards serve mode's bridge endpoints.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace brisvane::shell {

// 32 lower-case hex digits from the system's CSPRNG; absent if it cannot deliver.
std::optional<std::string> random_token();

// Compares in time that depends only on the lengths, so the answer time tells nothing about how
// much of a guess was right.
bool tokens_equal(std::string_view expected, std::string_view given);

// Where a token given to the program comes from, first match wins: `--token` (visible to every
// local user in the process list, so for tests), `--token-file`, the environment variable
// BRISVANE_SERVE_TOKEN (`env`, null or empty when unset). Absent when none is given.
struct GivenToken {
  std::optional<std::string> option;
  std::optional<std::filesystem::path> file;
  const char* env = nullptr;
};

// The given token, checked: at least 32 hex digits (128 bits); a file must be a regular file
// that neither group nor others may read. Absent when none is given; the error is one line
// naming where the token came from.
util::Result<std::optional<std::string>, std::string> given_token(const GivenToken& given);

}  // namespace brisvane::shell
