#pragma once

// The secret that guards serve mode's bridge endpoints.

#include <optional>
#include <string>
#include <string_view>

namespace brisvane::shell {

// 32 lower-case hex digits from the system's CSPRNG; absent if it cannot deliver.
std::optional<std::string> random_token();

// Compares in time that depends only on the lengths, so the answer time tells nothing about how
// much of a guess was right.
bool tokens_equal(std::string_view expected, std::string_view given);

}  // namespace brisvane::shell
