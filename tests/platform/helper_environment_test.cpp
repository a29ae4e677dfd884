// Which variables the programs started for the user get, after some were set for the helpers.

#include "platform/helper_environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "scoped_env.hpp"

namespace brisvane::platform {
namespace {

using testing::ScopedEnv;

// Builds a fresh ProgramEnvironment on each call, so it reflects what has been set up to then.
// Matching on the name plus "=" keeps BRISVANE_HELPER_TEST_SET from matching the SETX entry. An
// absent variable gives nullopt, which differs from one set to "".
std::optional<std::string> in_program_environment(const std::string& name) {
  ProgramEnvironment environment;
  for (char** entry = environment.entries(); *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind(name + "=", 0) == 0) return text.substr(name.size() + 1);
  }
  return std::nullopt;
}

TEST(HelperEnvironment, OnlyTheVariablesSetForHelpersAreLeftOut) {
  ScopedEnv users_own("BRISVANE_HELPER_TEST_USERS", "theirs");
  ScopedEnv longer_name("BRISVANE_HELPER_TEST_SETX", "unrelated");
  ScopedEnv shorter_name("BRISVANE_HELPER_TEST_SE", "unrelated");
  // These calls must come after the user's variables are in place. SET is new, so it is set here
  // and withheld from programs. USERS already has a value, so "theirs" survives and is still
  // passed on.
  set_for_helpers("BRISVANE_HELPER_TEST_SET", "ours");
  set_for_helpers("BRISVANE_HELPER_TEST_USERS", "ours");

  struct Case {
    const char* name;
    std::optional<std::string> here;
    std::optional<std::string> for_programs;
  };
  const Case cases[] = {
      {"BRISVANE_HELPER_TEST_SET", "ours", std::nullopt},
      {"BRISVANE_HELPER_TEST_USERS", "theirs", "theirs"},
      {"BRISVANE_HELPER_TEST_SETX", "unrelated", "unrelated"},
      {"BRISVANE_HELPER_TEST_SE", "unrelated", "unrelated"},
  };
  for (const auto& c : cases) {
    const char* here = std::getenv(c.name);
    EXPECT_EQ(here ? std::optional<std::string>(here) : std::nullopt, c.here) << c.name;
    EXPECT_EQ(in_program_environment(c.name), c.for_programs) << c.name;
  }
}

}  // namespace
}  // namespace brisvane::platform
