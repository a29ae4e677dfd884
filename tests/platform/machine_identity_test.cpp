// The machine's identifying values read from a file tree laid out like the system's, and the
// bounded runner for query programs.
#include "platform/machine_identity.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "platform/bounded_program.hpp"
#include "platform/scoped_env.hpp"

namespace brisvane::platform {
namespace {

using testing::TempFolder;

// relative_path drops the leading slash. Without that, joining root with "/etc/machine-id" would
// discard root and write to the real system's file.
void put(const std::filesystem::path& root, const std::string& path, const std::string& text) {
  const auto file = root / std::filesystem::path(path).relative_path();
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(MachineValues, ComeFromTheMachineIdAndTheDmiFiles) {
  TempFolder root;
  put(root.path(), "/etc/machine-id", "0123456789abcdef0123456789abcdef\n");
  // Both id files exist here, so this one shows that /etc/machine-id takes precedence.
  put(root.path(), "/var/lib/dbus/machine-id", "not this one\n");
  put(root.path(), "/sys/class/dmi/id/product_uuid", "4C4C4544-0042\n");
  put(root.path(), "/sys/class/dmi/id/product_serial", "SN-1\n");
  put(root.path(), "/sys/class/dmi/id/board_serial", "BB-2\n");
  const auto values = read_machine_values(root.path());
  // The values come back as the files hold them, with the final line break.
  EXPECT_EQ(values.machine_guid, "0123456789abcdef0123456789abcdef\n");
  EXPECT_EQ(values.system_uuid, "4C4C4544-0042\n");
  EXPECT_EQ(values.bios_serial, "SN-1\n");
  EXPECT_EQ(values.baseboard_serial, "BB-2\n");
}

TEST(MachineValues, MissingFilesYieldNothingAndTheDbusIdStandsIn) {
  TempFolder root;
  put(root.path(), "/var/lib/dbus/machine-id", "dbus-id\n");
  // A DMI file this user may not read, as the serials are on most systems.
  put(root.path(), "/sys/class/dmi/id/board_serial", "secret\n");
  std::filesystem::permissions(root.path() / "sys/class/dmi/id/board_serial",
                               std::filesystem::perms::none);
  // A user such as root can read the file in spite of its permissions, so the test tries it and
  // expects a missing value only where reading really fails.
  const bool readable =
      static_cast<bool>(std::ifstream(root.path() / "sys/class/dmi/id/board_serial"));
  const auto values = read_machine_values(root.path());
  EXPECT_EQ(values.machine_guid, "dbus-id\n");
  EXPECT_EQ(values.system_uuid, std::nullopt);
  EXPECT_EQ(values.bios_serial, std::nullopt);
  if (!readable) {
    EXPECT_EQ(values.baseboard_serial, std::nullopt);
  }
}

TEST(BoundedProgram, GivesTheOutputOnlyOfAProgramThatEndsWellInTime) {
  struct Case {
    const char* what;
    std::string script;
    std::optional<std::string> expected;
  };
  // Output counts only after an exit with code 0 and only as valid UTF-8; the byte written as
  // octal 377 never occurs in UTF-8. Success without output gives "", not nullopt. The 200000
  // bytes exceed the usual 64 KiB pipe buffer, so the runner has to read while the program is
  // running, or the program would block on writing and never end.
  const std::vector<Case> cases = {
      {"output", "printf 'UUID=ABC\\nx'", "UUID=ABC\nx"},
      {"no output", "true", ""},
      {"output larger than a pipe's buffer", "head -c 200000 /dev/zero | tr '\\0' a",
       std::string(200000, 'a')},
      {"non-zero exit", "echo partial; exit 3", std::nullopt},
      {"killed by a signal", "kill -9 $$", std::nullopt},
      {"not UTF-8", "printf 'a\\377b'", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_bounded("sh", {"-c", c.script}), c.expected) << c.what;
  }
  // A program that cannot be started gives nullopt as well, not an exception.
  EXPECT_EQ(run_bounded("/nonexistent/query-program", {}), std::nullopt);
}

TEST(BoundedProgram, KillsAProgramThatOutlivesTheBound) {
  TempFolder folder;
  const auto pid_file = folder.path() / "pid";
  const auto started = std::chrono::steady_clock::now();
  // Prints first, so output alone does not count as having ended.
  auto result =
      run_bounded("sh", {"-c", "echo $$ > '" + pid_file.string() + "'; echo early; exec sleep 30"},
                  std::chrono::milliseconds(300));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(result, std::nullopt);
  // The lower limit shows that the runner waited out its 300 ms despite the early output. The
  // upper one is far below the 30 seconds of sleep, so the program was cut short.
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::seconds(10));
  pid_t pid = 0;
  // The shell wrote its own id and then became sleep through exec, so this id belongs to the very
  // process the runner had to kill.
  ASSERT_TRUE(std::ifstream(pid_file) >> pid);
  // Killed and reaped: the process is gone, not left running or as a zombie.
  EXPECT_EQ(::kill(pid, 0), -1);
  // Signal 0 only asks whether the process exists. A zombie would still be found, so ESRCH shows
  // that it was reaped too.
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace brisvane::platform
