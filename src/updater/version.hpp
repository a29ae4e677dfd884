#pragma once

// Program versions as the updater and the page compare them: "major.minor.patch", each part read
// from its leading digits, weighted by a thousand, so "1.0.1000" equals "1.1.0".

#include <cstdint>
#include <string_view>

namespace brisvane::updater {

// part1 × 1,000,000 + part2 × 1,000 + part3. A part that does not start with a digit, or is
// missing, counts 0; parts past the third are ignored.
std::uint64_t version_value(std::string_view version);

// Whether `candidate` is strictly newer than `current`.
bool is_newer(std::string_view candidate, std::string_view current);

}  // namespace brisvane::updater
