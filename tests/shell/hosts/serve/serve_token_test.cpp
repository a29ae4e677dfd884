#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "shell/hosts/serve/token.hpp"
#include "shell/temp_dir.hpp"

namespace brisvane::shell {
namespace {

constexpr const char* kGood = "0123456789abcdef0123456789ABCDEF";

TEST(Token, RandomTokensAre32HexDigitsAndDiffer) {
  const auto a = random_token();
  const auto b = random_token();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(tokens_equal(*a, *a));
  EXPECT_FALSE(tokens_equal(*a, *b));
  EXPECT_FALSE(tokens_equal("", ""));
}

TEST(Token, AGivenTokenComesFromTheOptionTheFileOrTheEnvironment) {
  testing::TempDir temp;
  const auto write = [&](const char* name, const std::string& text, mode_t mode) {
    const auto path = temp.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
    return path;
  };
  const auto own = write("own", std::string(kGood) + "\n", 0600);
  const auto read_only = write("read-only", kGood, 0400);
  const auto group = write("group", kGood, 0640);
  const auto others = write("others", kGood, 0604);
  const auto short_one = write("short", "0123456789abcdef0123456789abcde\n", 0600);
  const std::string env_token = "fedcba9876543210fedcba9876543210";

  struct Case {
    std::string what;
    GivenToken given;
    std::optional<std::string> token;  // absent with `error` empty: none given
    std::string error;                 // a part of the one-line refusal
  };
  const Case cases[] = {
      {"nothing", {}, std::nullopt, ""},
      {"an empty environment variable", {std::nullopt, std::nullopt, ""}, std::nullopt, ""},
      {"the environment", {std::nullopt, std::nullopt, env_token.c_str()}, env_token, ""},
      {"a file, its line end dropped", {std::nullopt, own, env_token.c_str()}, kGood, ""},
      {"a file only its owner may read", {std::nullopt, read_only, nullptr}, kGood, ""},
      {"the option before all", {std::string(kGood), own, env_token.c_str()}, kGood, ""},
      {"a file the group may read",
       {std::nullopt, group, nullptr},
       std::nullopt,
       "readable by other users"},
      {"a file others may read",
       {std::nullopt, others, nullptr},
       std::nullopt,
       "readable by other users"},
      {"a missing file",
       {std::nullopt, temp.path() / "missing", nullptr},
       std::nullopt,
       "No such file"},
      {"a folder", {std::nullopt, temp.path(), nullptr}, std::nullopt, "--token-file"},
      {"a short token in a file",
       {std::nullopt, short_one, nullptr},
       std::nullopt,
       "at least 32 hex digits"},
      {"a short option",
       {std::string("abc"), std::nullopt, nullptr},
       std::nullopt,
       "--token: the serve token must be at least 32 hex digits (128 bits)"},
      {"an option that is not hex",
       {std::string("0123456789abcdef0123456789abcdeg"), std::nullopt, nullptr},
       std::nullopt,
       "--token"},
      {"a short environment token",
       {std::nullopt, std::nullopt, "0123"},
       std::nullopt,
       "BRISVANE_SERVE_TOKEN: "},
  };
  for (const auto& c : cases) {
    const auto token = given_token(c.given);
    if (c.error.empty()) {
      ASSERT_TRUE(token.ok()) << c.what << ": " << token.error();
      EXPECT_EQ(token.value(), c.token) << c.what;
    } else {
      ASSERT_FALSE(token.ok()) << c.what;
      EXPECT_NE(token.error().find(c.error), std::string::npos) << c.what << ": " << token.error();
      EXPECT_EQ(token.error().find('\n'), std::string::npos) << c.what;
    }
  }
}

}  // namespace
}  // namespace brisvane::shell
