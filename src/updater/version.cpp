/*
 * Reduces a dotted version to one number so that two versions compare with a single test; a text
 * without digits counts as 0 and so is never newer.
 */
#include "updater/version.hpp"

#include <array>

namespace brisvane::updater {

std::uint64_t version_value(std::string_view version) {
  constexpr std::array<std::uint64_t, 3> kWeights{1'000'000, 1'000, 1};
  // Large enough for any real part, small enough that the weighted sum cannot overflow.
  constexpr std::uint64_t kPartLimit = 1'000'000'000ULL;
  std::uint64_t value = 0;
  std::size_t start = 0;
  for (const auto weight : kWeights) {
    if (start > version.size()) break;
    const std::size_t dot = version.find('.', start);
    const auto part =
        version.substr(start, dot == std::string_view::npos ? version.npos : dot - start);
    std::uint64_t number = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') break;
      // Further digits are dropped once the limit is reached, so a part stays below 10,000,000,000
      // and even the first, times 1,000,000, fits in 64 bits.
      if (number < kPartLimit) number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // "1.4.2" adds up to 1,004,002.
    value += number * weight;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return value;
}

bool is_newer(std::string_view candidate, std::string_view current) {
  return version_value(candidate) > version_value(current);
}

}  // namespace brisvane::updater
