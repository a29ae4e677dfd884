/*
 * Checks which URL schemes may be opened and that a URL is handed to the opener program unchanged.
 * A shell script acts as the opener and records what it was given, so no browser is needed.
 */
#include "shell/opener.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/temp_dir.hpp"

namespace brisvane::shell {
namespace {

TEST(Opener, OnlyWebMailAndPhoneSchemesAreOpenable) {
  struct Case {
    const char* url;
    bool openable;
  };
  // Mixed case shows the scheme comparison ignores case, and "httpsx" that a mere prefix is not
  // enough.
  const Case cases[] = {
      {"https://example.com", true},   {"HTTP://EXAMPLE.COM", true},
      {"mailto:a@b.c", true},          {"TeL:+123", true},
      {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
      {"ftp://example.com", false},    {"/usr/bin/xterm", false},
      {"-e https://x", false},         {"", false},
      {"httpsx://example.com", false}, {"vscode://open", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_url(c.url), c.openable) << c.url;
}

TEST(Opener, TheUrlReachesTheOpenerAsOneArgumentNoShell) {
  testing::TempDir dir;
  const auto out = dir.path() / "args.txt";
  // The script writes to a .tmp name and renames it, so the final name appears only with complete
  // contents; the loop below waits for existence alone.
  const auto opener = dir.write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" +
                                                 out.string() + ".tmp\"\nmv \"" + out.string() +
                                                 ".tmp\" \"" + out.string() + "\"\n");
  chmod(opener.c_str(), 0755);
  // A shell would split this at the space and expand ${IFS} and the backticks; passed intact it is
  // one argument, so $# is 1.
  const std::string url = "https://example.com/a b?q='x';touch${IFS}/tmp/pwned&y=`id`";
  ASSERT_TRUE(open_url(url, opener.string()).ok());

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n" + url + "\n");
}

TEST(Opener, FailsWithTheCauseWhenTheOpenerCannotStart) {
  const auto result = open_url("https://example.com", "/nonexistent/brisvane-opener");
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("No such file"), std::string::npos) << result.error();
  // The opener named here can start, so the failure comes from the scheme.
  EXPECT_FALSE(open_url("file:///etc/passwd", "/bin/true").ok());
}

}  // namespace
}  // namespace brisvane::shell
