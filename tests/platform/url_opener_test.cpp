// open_url with a fake xdg-open first on PATH that records the arguments it was given.

#include "platform/url_opener.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "scoped_env.hpp"

namespace brisvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

class OpenUrl : public ::testing::Test {
 protected:
  OpenUrl() {
    // Writes every argument followed by NUL, then renames, so the test reads all or nothing.
    const fs::path opener = bin_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "out='"
                          << record_.string()
                          << "'\n"
                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n";
    fs::permissions(opener, fs::perms::owner_all);
  }

  // The arguments of the next opener start.
  std::vector<std::string> recorded_arguments() {
    if (!testing::wait_for_file(record_)) return {"<the opener never ran>"};
    std::ifstream in(record_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    fs::remove(record_);
    std::vector<std::string> arguments;
    std::string text = bytes.str();
    for (std::size_t start = 0; start < text.size();) {
      const auto end = text.find('\0', start);
      arguments.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return arguments;
  }

  TempFolder temp_;
  fs::path bin_ = [this] {
    fs::create_directories(temp_.path() / "bin");
    return temp_.path() / "bin";
  }();
  fs::path record_ = temp_.path() / "arguments";
  ScopedEnv path_{"PATH", bin_.string() + ":/usr/bin:/bin"};
};

TEST_F(OpenUrl, HandsTheWholeAddressOverAsOneArgument) {
  const char* const urls[] = {
      "https://example.com/search?q=it's+a+'test'",
      R"(https://example.com/"quoted" path)",
      "https://example.com/\xE2\x80\x98single\xE2\x80\x99\xE2\x80\x9A\xE2\x80\x9B",
      "https://example.com/\xE2\x80\x9C"
      "double\xE2\x80\x9D",
      "HTTP://EXAMPLE.COM/a;$(touch pwned)`id`|&>x",
      "Https://example.com/' ; Start-Process calc ; '",
      "mailto:player@example.com?subject='gg'",
      "tel:+1-555-0100",
  };
  for (const char* url : urls) {
    const auto opened = open_url(url);
    ASSERT_TRUE(opened.ok()) << url << ": " << opened.error();
    EXPECT_EQ(recorded_arguments(), std::vector<std::string>{url});
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "pwned"));
}

TEST_F(OpenUrl, RefusesEverythingButWebMailAndPhoneLinks) {
  const char* const urls[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "JavaScript:alert('x')",
      "example.com",
      "www.example.com/a:b",
      "",
      ":",
      "-n",
      " https://example.com",
      "ftp://example.com",
      "ms-settings:",
      "httpx://example.com",
      "data:text/html,<b>x</b>",
  };
  for (const char* url : urls) {
    const auto opened = open_url(url);
    ASSERT_FALSE(opened.ok()) << url;
    EXPECT_EQ(opened.error(), "Only web, mail and phone links can be opened.");
  }
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(OpenUrl, AMissingOpenerIsReportedWithTheCause) {
  ScopedEnv empty_path("PATH", (temp_.path() / "nothing-here").string());
  const auto opened = open_url("https://example.com");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "Could not start xdg-open: No such file or directory");
}

}  // namespace
}  // namespace brisvane::platform
