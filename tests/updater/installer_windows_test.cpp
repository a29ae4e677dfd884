// The installed program's side of the installer suite (run-under-wine.sh installer), after the
// build's installer has installed it: the program's own clean-up keeps the installer's entry, and
// the updater hands over only an installer whose signature verified (tools/update-server serves
// it; BRISVANE_TEST_UPDATE_* name the manifest, the key and the offer's kind).

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/autostart.hpp"
#include "updater/updater.hpp"
#include "windows/windows_env.hpp"

namespace brisvane {
namespace {

using wintest::given;

constexpr wchar_t kEntry[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrisvanePerUser";

std::filesystem::path hand_over_folder() {
  return std::filesystem::temp_directory_path() / L"brisvane-update";
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (given(L"BRISVANE_TEST_UPDATE_MANIFEST").empty())
      GTEST_SKIP() << "run by the installer suite";
  }
  updater::Updater updater_{{.manifest_url = given(L"BRISVANE_TEST_UPDATE_MANIFEST"),
                             .public_key = given(L"BRISVANE_TEST_UPDATE_KEY"),
                             .current_version = given(L"BRISVANE_TEST_INSTALLED_VERSION"),
                             .platform = "windows-x86_64",
                             .limits = {}},
                            updater::system_package_installer()};
};

TEST_F(InstalledProgram, TheProgramsCleanUpKeepsTheInstallersEntry) {
  // Run by another version than the one installed, as after a downgrade or from a copy.
  ASSERT_TRUE(platform::cleanup_duplicate_uninstall_entries("0.9.1").ok());
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kEntry, 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(InstalledProgram, AnInstallerThatFailsItsCheckIsNeverRun) {
  if (given(L"BRISVANE_TEST_UPDATE_OFFER") != "tampered") GTEST_SKIP();
  std::error_code ignored;
  std::filesystem::remove_all(hand_over_folder(), ignored);
  const auto installed = updater_.download_and_install();
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.error().find("The update was refused"), std::string::npos)
      << installed.error();
  EXPECT_FALSE(std::filesystem::exists(hand_over_folder()));
}

TEST_F(InstalledProgram, AVerifiedInstallerIsHandedOverToRunAfterTheExit) {
  if (given(L"BRISVANE_TEST_UPDATE_OFFER") != "signed") GTEST_SKIP();
  const auto installed = updater_.download_and_install();
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_TRUE(installed.value().finishes_after_exit);
  // The installer now waits for this process to end; the suite then sees the new version.
  EXPECT_TRUE(std::filesystem::exists(
      hand_over_folder() / ("Brisvane_" + installed.value().version + "_x64-setup.exe")));
}

}  // namespace
}  // namespace brisvane
