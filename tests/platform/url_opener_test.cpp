// open_url with a fake xdg-open first on PATH that records the arguments it was given, the
// descriptors it holds and its environment.

#include "platform/url_opener.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/helper_environment.hpp"
#include "scoped_env.hpp"

namespace brisvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

// The processes whose parent is this one, running or not yet reaped.
std::vector<pid_t> child_processes() {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold anything, so read after its last ")".
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == ::getpid()) children.push_back(std::stoi(name));
  }
  return children;
}

class OpenUrl : public ::testing::Test {
 protected:
  OpenUrl() {
    // Lists its own open descriptors and environment, writes every argument followed by NUL, then
    // renames, so the test reads all or nothing; then, when the test has made the pipe `hold_`,
    // stays until the test opens it.
    const fs::path opener = bin_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "out='"
                          << record_.string()
                          << "'\n"
                             "ls -l /proc/$$/fd > \"$out.fds\"\n"
                             "env > \"$out.env\"\n"
                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n"
                             "hold='"
                          << hold_.string()
                          << "'\n"
                             "if [ -p \"$hold\" ]; then : < \"$hold\"; fi\n";
    fs::permissions(opener, fs::perms::owner_all);
  }

  // The opener's descriptors as `ls -l` shows them, once it has run.
  std::string recorded_descriptors() {
    std::ifstream in(record_.string() + ".fds");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The opener's environment, once it has run: "\nNAME=value" for each variable.
  std::string recorded_environment() {
    std::ifstream in(record_.string() + ".env");
    return "\n" +
           std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  fs::path hold_ = temp_.path() / "hold";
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

TEST_F(OpenUrl, TheOpenerGetsNoDescriptorOfOursAndIsNoChildOfOurs) {
  // A file and a socket opened the plain way, inheritable, like the serve mode's sockets.
  const fs::path secret = temp_.path() / "secret-file";
  const int file = ::open(secret.c_str(), O_WRONLY | O_CREAT, 0600);
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(file, 0);
  ASSERT_GE(socket, 0);
  struct stat socket_stat {};
  ASSERT_EQ(::fstat(socket, &socket_stat), 0);
  ASSERT_TRUE(child_processes().empty());
  ASSERT_EQ(::mkfifo(hold_.c_str(), 0600), 0);

  ASSERT_TRUE(open_url("https://example.com/").ok());
  EXPECT_EQ(recorded_arguments(), std::vector<std::string>{"https://example.com/"});
  // The opener now waits on the pipe, alive. Whatever started it has been reaped, and the opener
  // itself is not ours to reap, so it can never linger as a zombie of ours.
  EXPECT_EQ(child_processes(), std::vector<pid_t>{});
  // Opening the pipe lets the opener go on and end.
  ::close(::open(hold_.c_str(), O_WRONLY));

  const std::string descriptors = recorded_descriptors();
  // Standard input and error lead nowhere (output is the listing's own redirection).
  for (const char* standard : {" 0 -> /dev/null", " 2 -> /dev/null"}) {
    EXPECT_NE(descriptors.find(standard), std::string::npos) << standard << " in " << descriptors;
  }
  EXPECT_EQ(descriptors.find(secret.string()), std::string::npos) << descriptors;
  const std::string socket_name = "socket:[" + std::to_string(socket_stat.st_ino) + "]";
  EXPECT_EQ(descriptors.find(socket_name), std::string::npos) << descriptors;
  ::close(file);
  ::close(socket);
}

TEST_F(OpenUrl, TheBrowserDoesNotRunWithTheWindowsEngineOptions) {
  set_for_helpers("BRISVANE_TEST_ENGINE_OPTION", "off");
  ScopedEnv users_own("BRISVANE_TEST_USER_OPTION", "theirs");
  set_for_helpers("BRISVANE_TEST_USER_OPTION", "ours");

  ASSERT_TRUE(open_url("https://example.com/").ok());
  ASSERT_EQ(recorded_arguments(), std::vector<std::string>{"https://example.com/"});
  const std::string environment = recorded_environment();
  EXPECT_EQ(environment.find("BRISVANE_TEST_ENGINE_OPTION"), std::string::npos) << environment;
  EXPECT_NE(environment.find("\nBRISVANE_TEST_USER_OPTION=theirs\n"), std::string::npos)
      << environment;
  EXPECT_NE(environment.find("\nPATH=" + bin_.string()), std::string::npos) << environment;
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
