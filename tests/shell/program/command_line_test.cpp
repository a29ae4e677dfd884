#include "shell/program/command_line.hpp"

#include <gtest/gtest.h>

namespace brisvane::shell {
namespace {

TEST(CommandLine, AcceptedForms) {
  const auto line =
      parse_command_line({"--serve", "--port", "8123", "--token", "abc", "--settings", "s.json"});
  ASSERT_TRUE(line.ok()) << line.error();
  EXPECT_TRUE(line.value().serve);
  EXPECT_EQ(line.value().port, 8123);
  EXPECT_EQ(line.value().token, "abc");
  EXPECT_EQ(line.value().settings, std::filesystem::path("s.json"));

  const auto from_file = parse_command_line({"--serve", "--token-file", "token.txt"});
  ASSERT_TRUE(from_file.ok()) << from_file.error();
  EXPECT_EQ(from_file.value().token_file, std::filesystem::path("token.txt"));
  EXPECT_FALSE(from_file.value().token);

  const auto plain = parse_command_line({});
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(plain.value().serve);
  EXPECT_EQ(plain.value().port, 0);
  EXPECT_TRUE(parse_command_line({"--help"}).value().help);
}

TEST(CommandLine, RefusedForms) {
  const std::vector<std::vector<std::string_view>> cases = {
      {"--verbose"},
      {"serve"},
      {"--serve", "--port"},
      {"--serve", "--port", "65536"},
      {"--serve", "--port", "-1"},
      {"--serve", "--port", "80x"},
      {"--serve", "--token", ""},
      {"--serve", "--token"},
      {"--settings"},
      {"--port", "8000"},
      {"--token", "abc"},
      {"--token-file", "token.txt"},
      {"--serve", "--token-file"},
      {"--serve", "--token-file", ""},
      {"--serve", "--token-file", "token.txt", "--token", "abc"},
  };
  for (const auto& args : cases) {
    EXPECT_FALSE(parse_command_line(args).ok()) << args.size() << " " << args[0];
  }
}

}  // namespace
}  // namespace brisvane::shell
