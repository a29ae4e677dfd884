// The system installer's hand-off, with stand-ins for pkexec and apt-get first on PATH, so the
// machine's packages are never touched.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "updater/installer.hpp"
#include "updater/minisign_tool.hpp"

namespace brisvane::updater {
namespace {

namespace fs = std::filesystem;

// Gives each test a private folder whose bin is searched before the machine's programs. PATH
// belongs to the whole process, so TearDown has to put it back, also after a test that narrowed it
// further.
class SystemInstaller : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders.
    folder_ = fs::temp_directory_path() / ("brisvane-installer-" + std::to_string(getpid()));
    fs::create_directories(folder_ / "bin");
    // pkexec runs its arguments as root; here it just runs them.
    stand_in("pkexec", "exec \"$@\"\n");
    package_ = folder_ / "brisvane_1.0.69.deb";
    testing::write_all(package_, "package");
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    old_path_ = path != nullptr ? path : "";
    setenv("PATH", ((folder_ / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(folder_);
  }

  void stand_in(const std::string& name, const std::string& body) {
    const auto file = folder_ / "bin" / name;
    testing::write_all(file, "#!/bin/sh\n" + body);
    // The script can't be started without the execute bit. Writing again under the same name
    // replaces the body, which lets one test run through several behaviours.
    fs::permissions(file, fs::perms::owner_all);
  }

  fs::path folder_;
  fs::path package_;
  std::string old_path_;
};

TEST_F(SystemInstaller, AptGetsThePackageAndItsAnswerIsReported) {
  const auto args_file = folder_ / "args";
  struct Case {
    const char* what;
    std::string apt_body;
    bool ok;
    std::string error;
  };
  // The first script writes each argument on its own line, so the boundaries between arguments can
  // be checked. The second prints to stderr and exits with 100, and both must come back in the
  // error, without the trailing newline.
  const Case cases[] = {
      {"installed", "printf '%s\\n' \"$@\" > '" + args_file.string() + "'\nexit 0\n", true, ""},
      {"apt fails",
       "echo 'E: Sub-process /usr/bin/dpkg returned an error code (1)' >&2\nexit 100\n", false,
       "the installer failed with exit code 100: E: Sub-process /usr/bin/dpkg returned an error "
       "code (1)"},
  };
  for (const auto& c : cases) {
    stand_in("apt-get", c.apt_body);
    const auto installed = system_package_installer()->install(package_);
    EXPECT_EQ(installed.ok(), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(installed.ok() ? "" : installed.error(), c.error) << c.what;
    }
  }
  EXPECT_EQ(testing::read_all(args_file),
            "install\n-y\n--no-install-recommends\n" + package_.string() + "\n");
}

TEST_F(SystemInstaller, AMissingPackageIsNeverHandedOn) {
  // This apt-get reports success, so handing the missing path on would make install() succeed and
  // the test fail.
  stand_in("apt-get", "exit 0\n");
  const auto installed = system_package_installer()->install(folder_ / "absent.deb");
  ASSERT_FALSE(installed);
  EXPECT_TRUE(installed.error().starts_with("the downloaded package is missing"))
      << installed.error();
}

TEST_F(SystemInstaller, AMissingInstallerProgramIsNamed) {
  // As root apt-get runs directly, otherwise through pkexec: the first program started is the
  // missing one. Only the stand-ins' folder is searched, so the machine's own is never reached.
  const std::string missing = geteuid() == 0 ? "apt-get" : "pkexec";
  // SetUp creates no apt-get, so with pkexec gone the folder holds neither program.
  fs::remove(folder_ / "bin" / "pkexec");
  setenv("PATH", (folder_ / "bin").c_str(), 1);
  const auto installed = system_package_installer()->install(package_);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(),
            missing + " was not found; install the " + missing + " package to install updates");
}

TEST(PackageFileName, TheManifestsVersionCannotLeaveTheFolder) {
  struct Case {
    std::string version;
    std::string name;
  };
  // A slash, a space and a semicolon each become an underscore, while dots, plus, tilde and hyphen
  // stay: ../../etc/x turns into .._.._etc_x, one file name with no separator left in it.
  const Case cases[] = {
      {"1.0.69", "brisvane_1.0.69.deb"},
      {"1.0.69+deb12~rc-1", "brisvane_1.0.69+deb12~rc-1.deb"},
      {"../../etc/x", "brisvane_.._.._etc_x.deb"},
      {"1.0 69;rm", "brisvane_1.0_69_rm.deb"},
  };
  for (const auto& c : cases) EXPECT_EQ(package_file_name(c.version), c.name) << c.version;
}

}  // namespace
}  // namespace brisvane::updater
