/*
 * Checks with two tables how a version string becomes one number and how two such numbers decide
 * whether a candidate counts as newer.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brisvane::updater {
namespace {

TEST(Version, ValuesWeighEachPartByAThousand) {
  struct Case {
    std::string version;
    std::uint64_t value;
  };
  // The first three parts weigh a million, a thousand and one, so 1.0.68 gives 1000000 + 0 + 68. A
  // part above 999 carries over, which makes 1.0.1000 equal 1.1.0. A part that starts with no
  // digit counts as zero, so v1.2.3 gives 2003.
  const Case cases[] = {
      {"1.0.68", 1'000'068},
      {"1.0.1000", 1'001'000},
      {"1.1.0", 1'001'000},
      {"2", 2'000'000},
      {"1.2", 1'002'000},
      {"1.2.3.4", 1'002'003},
      {"1.2.3-beta", 1'002'003},
      {"v1.2.3", 2'003},
      {"", 0},
      {"1..5", 1'000'005},
      {"abc", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(version_value(c.version), c.value) << c.version;
}

TEST(Version, OnlyAStrictlyGreaterValueIsNewer) {
  struct Case {
    std::string candidate;
    std::string current;
    bool newer;
  };
  // Both 1.0.1000 and 1.1.0 weigh 1001000, so neither is newer than the other.
  const Case cases[] = {
      {"1.0.69", "1.0.68", true},   {"1.0.68", "1.0.68", false},  {"1.0.67", "1.0.68", false},
      {"1.0.10", "1.0.9", true},    {"1.0.1000", "1.1.0", false}, {"1.1.0", "1.0.1000", false},
      {"2.0.0", "1.999.999", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_newer(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
  }
}

}  // namespace
}  // namespace brisvane::updater
