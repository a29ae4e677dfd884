// The Windows backends of the platform layer under Wine: the Run key, the uninstall-entry
// clean-up against a seeded registry, the bounded runner, the client command-line query through
// the stand-in PowerShell, the folders and the opener's refusals.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "lcu/lcu_connector.hpp"
#include "platform/autostart.hpp"
#include "platform/bounded_program.hpp"
#include "platform/folders.hpp"
#include "platform/process_command_lines.hpp"
#include "platform/url_opener.hpp"
#include "platform/windows_text.hpp"
#include "util/base64.hpp"
#include "windows/windows_env.hpp"

namespace brisvane::platform {
namespace {

using wintest::given;
using wintest::ScopedEnv;
using wintest::TempDir;

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::optional<std::wstring> run_value() {
  wchar_t data[2048];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Brisvane", RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(data);
}

// How many values of the Run key are named Brisvane, in any case.
int run_values_named_brisvane() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  int count = 0;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    if (CompareStringOrdinal(name, -1, L"Brisvane", -1, TRUE) == CSTR_EQUAL) ++count;
  }
  RegCloseKey(key);
  return count;
}

TEST(StartOnBoot, EnablingTwiceLeavesOneQuotedValueAndDisablingRemovesIt) {
  disable_start_on_boot();
  ASSERT_FALSE(get_start_on_boot());
  const std::filesystem::path program = L"C:\\Program Files\\Bris vane\\brisvane.exe";
  ASSERT_TRUE(enable_start_on_boot(program).ok());
  ASSERT_TRUE(enable_start_on_boot(program).ok());
  EXPECT_EQ(run_values_named_brisvane(), 1);
  EXPECT_EQ(run_value(), L"\"C:\\Program Files\\Bris vane\\brisvane.exe\"");
  EXPECT_TRUE(get_start_on_boot());

  EXPECT_TRUE(set_start_on_boot(false).ok());
  EXPECT_FALSE(get_start_on_boot());
  EXPECT_EQ(run_value(), std::nullopt);
  // Already off: still no failure.
  EXPECT_TRUE(set_start_on_boot(false).ok());
}

TEST(StartOnBoot, EnablingNamesTheRunningProgramQuoted) {
  ASSERT_TRUE(set_start_on_boot(true).ok());
  const auto program = current_executable();
  ASSERT_TRUE(program.ok());
  EXPECT_TRUE(program.value().is_absolute());
  EXPECT_EQ(run_value(), L"\"" + program.value().wstring() + L"\"");
  EXPECT_TRUE(get_start_on_boot());
  set_start_on_boot(false);
}

// Uninstall entries seeded under both roots, the clean-up run, and each entry checked.
class UninstallCleanup : public ::testing::Test {
 protected:
  struct Entry {
    const wchar_t* root;
    std::wstring key;
    std::wstring name;
    std::wstring version;
    std::wstring publisher;
    std::wstring uninstall;
    bool kept;
  };

  static constexpr const wchar_t* kNative =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  static constexpr const wchar_t* kWow =
      L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

  void seed(const Entry& e) {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(e.root) + L"\\" + e.key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto set = [&](const wchar_t* value, const std::wstring& text) {
      if (text.empty()) return;
      RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    };
    set(L"DisplayName", e.name);
    set(L"DisplayVersion", e.version);
    set(L"Publisher", e.publisher);
    set(L"UninstallString", e.uninstall);
    // A subkey below the entry goes with it.
    HKEY below = nullptr;
    RegCreateKeyExW(key, L"Details", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &below, nullptr);
    if (below != nullptr) RegCloseKey(below);
    RegCloseKey(key);
  }

  static bool exists(const Entry& e) {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(e.root) + L"\\" + e.key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kNative);
    RegDeleteTreeW(HKEY_CURRENT_USER, kWow);
  }

  TempDir dir_;
};

TEST_F(UninstallCleanup, DeletesOnlyStaleEntriesOfOtherVersions) {
  const std::wstring present = (dir_.path() / L"uninstall.exe").wstring();
  std::ofstream(dir_.path() / L"uninstall.exe") << "MZ";
  const std::wstring gone = (dir_.path() / L"old" / L"Uninstall.exe").wstring();
  const std::vector<Entry> entries = {
      // An older version whose publisher is the old one.
      {kNative, L"{A1}", L"Brisvane", L"1.0.60", L"Brisvane", L"\"" + present + L"\"", false},
      // The running version stays whatever else holds.
      {kNative, L"com.brisvane.app", L"Brisvane", L"1.0.68", L"Brisvane", L"\"" + gone + L"\"",
       true},
      // An older version with a new publisher, a new key name and an uninstaller that exists.
      {kNative, L"{B2}", L"Brisvane", L"1.0.61", L"Brisvane Team", L"\"" + present + L"\" /S",
       true},
      // Its uninstaller (quoted, with the silent switch) was deleted.
      {kNative, L"{C3}", L"Brisvane", L"1.0.62", L"Brisvane Team", L"\"" + gone + L"\"  /S", false},
      // Old-style key names, in any case.
      {kNative, L"com.brisvane.app.old", L"Brisvane", L"1.0.1", L"Team", L"\"" + present + L"\"",
       true},
      {kNative, L"BRISVANE", L"Brisvane", L"1.0.1", L"Team", L"\"" + present + L"\"", false},
      {kWow, L"com.brisvane.app", L"Brisvane", L"1.0.2", L"Team", L"\"" + present + L"\"", false},
      // Names and publishers compare without regard to case.
      {kWow, L"{D4}", L"BRISVANE", L"1.0.3", L"brisvane", L"", false},
      {kWow, L"{E5}", L"Brisvane", L"1.0.68", L"brisvane", L"", true},
      // Another program's entry is never touched.
      {kWow, L"brisvane-helper", L"Other App", L"0.1", L"Brisvane", L"\"" + gone + L"\"", true},
      // The installer's own entry, whatever it holds, as an older installer wrote it.
      {kNative, L"BrisvanePerUser", L"Brisvane", L"1.0.61", L"Brisvane", L"\"" + gone + L"\" /S",
       true},
      // An entry without a version differs from the running one.
      {kWow, L"{F6}", L"Brisvane", L"", L"Brisvane", L"", false},
  };
  for (const auto& e : entries) seed(e);
  ASSERT_TRUE(cleanup_duplicate_uninstall_entries("1.0.68").ok());
  for (const auto& e : entries) {
    SCOPED_TRACE(win::narrow(std::wstring(e.root) + L"\\" + e.key));
    EXPECT_EQ(exists(e), e.kept);
  }
}

TEST_F(UninstallCleanup, AVersionWithAQuoteIsJustAnotherVersion) {
  const std::vector<Entry> entries = {
      {kNative, L"{A1}", L"Brisvane", L"1.0.68", L"Brisvane", L"", false},
      {kNative, L"brisvane", L"Brisvane", L"1.0'68", L"Team", L"", true},
  };
  for (const auto& e : entries) seed(e);
  ASSERT_TRUE(cleanup_duplicate_uninstall_entries("1.0'68").ok());
  for (const auto& e : entries) EXPECT_EQ(exists(e), e.kept);
}

TEST(UninstallCleanupRoots, MissingRootsAreNoFailure) {
  RegDeleteTreeW(HKEY_CURRENT_USER,
                 L"Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
  EXPECT_TRUE(cleanup_duplicate_uninstall_entries("1.0.68").ok());
}

// The stand-in PowerShell (first on PATH) answers the CIM query with the simulator's look-alike
// client; BRISVANE_STAND_IN_HANG makes it hang.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    if (given(L"BRISVANE_STAND_IN_DIR").empty()) GTEST_SKIP() << "run by run-under-wine.sh";
  }
  TempDir dir_;
  ScopedEnv path_{L"PATH", platform::win::environment(L"BRISVANE_STAND_IN_DIR").value() + L";" +
                               platform::win::environment(L"PATH").value_or(L"")};
};

TEST_F(StandIn, TheQueryProgramRunsWithExactlyTheFiveArgumentsAndFindsTheClient) {
  const auto args_file = dir_.path() / L"args.txt";
  ScopedEnv record(L"BRISVANE_STAND_IN_ARGS_FILE", args_file.wstring());
  const auto lines = system_command_line_source()->read();
  ASSERT_TRUE(lines.has_value());
  const std::string port = given(L"BRISVANE_TEST_SIM_PORT");
  // The run's own client and no other: discovery would take any of them. The runner gives the
  // run a PID namespace of its own where the system allows.
  std::istringstream listed(*lines);
  for (std::string line; std::getline(listed, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    ASSERT_NE((line + " ").find("--app-port=" + port + " "), std::string::npos)
        << "another League client look-alike runs on this machine; stop it and run again: " << line;
  }
  EXPECT_NE(lines->find("--app-port=" + port), std::string::npos) << *lines;
  EXPECT_NE(lines->find("--remoting-auth-token=" + given(L"BRISVANE_TEST_SIM_TOKEN")),
            std::string::npos);

  std::ifstream in(args_file);
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) args.push_back(line);
  const std::vector<std::string> expected = {
      "-NoProfile", "-WindowStyle", "Hidden", "-Command",
      "(Get-CimInstance Win32_Process -Filter \"name='LeagueClientUx.exe'\").CommandLine"};
  EXPECT_EQ(args, expected);

  // Discovery over that output: the port and "riot:" + token.
  lcu::LcuConnector connector(system_command_line_source(), "");
  const auto found = connector.discover();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(std::to_string(found->port), port);
  EXPECT_EQ(found->auth, util::base64_encode("riot:" + given(L"BRISVANE_TEST_SIM_TOKEN")));
}

TEST_F(StandIn, AProgramThatHangsIsEndedAtTheBound) {
  ScopedEnv hang(L"BRISVANE_STAND_IN_HANG", L"1");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_bounded("powershell", {"-Command", "x"}, std::chrono::milliseconds(900)),
            std::nullopt);
  // Well short of forever; Wine's process start-up is slow on a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(BoundedProgram, GivesTheOutputOnlyOfAProgramThatEndsWell) {
  const auto ok = run_bounded("cmd", {"/c", "echo", "MachineGuid"}, std::chrono::seconds(20));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, "MachineGuid\r\n");
  EXPECT_EQ(run_bounded("cmd", {"/c", "exit", "3"}, std::chrono::seconds(20)), std::nullopt);
  EXPECT_EQ(run_bounded("no-such-program-here", {}, std::chrono::seconds(20)), std::nullopt);
}

TEST(Folders, LocalDataComesFromLocalAppDataThenAppDataThenTheKnownFolder) {
  {
    ScopedEnv local(L"LOCALAPPDATA", L"C:\\Users\\Zoë\\AppData\\Local");
    ScopedEnv roaming(L"APPDATA", L"C:\\Users\\Zoë\\AppData\\Roaming");
    EXPECT_EQ(local_data_dir().value(), std::filesystem::path(L"C:\\Users\\Zoë\\AppData\\Local"));
    EXPECT_EQ(application_data_dir().value(),
              std::filesystem::path(L"C:\\Users\\Zoë\\AppData\\Local\\com.brisvane.app"));
  }
  {
    ScopedEnv local(L"LOCALAPPDATA", std::nullopt);
    ScopedEnv roaming(L"APPDATA", L"C:\\Users\\Zoë\\AppData\\Roaming");
    EXPECT_EQ(local_data_dir().value(), std::filesystem::path(L"C:\\Users\\Zoë\\AppData\\Roaming"));
  }
  {
    ScopedEnv local(L"LOCALAPPDATA", std::nullopt);
    ScopedEnv roaming(L"APPDATA", std::nullopt);
    const auto known = local_data_dir();
    ASSERT_TRUE(known.ok()) << known.error();
    EXPECT_TRUE(known.value().is_absolute());
  }
}

TEST(OpenUrl, RefusesEverythingButWebMailAndPhoneLinks) {
  for (const char* url : {"file:///C:/Windows/System32/calc.exe", "javascript:alert(1)",
                          "C:\\Windows\\System32\\calc.exe", "calc.exe", "ms-settings:", ""}) {
    SCOPED_TRACE(url);
    const auto opened = open_url(url);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), kUrlRefused);
  }
}

}  // namespace
}  // namespace brisvane::platform
