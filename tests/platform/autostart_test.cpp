// The start-on-sign-in entry, in a temporary XDG_CONFIG_HOME.

#include "platform/autostart.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/folders.hpp"
#include "scoped_env.hpp"

// POSIX leaves it to the program to declare this. Handing it to posix_spawnp gives gio the same
// environment as the test.
extern char** environ;

namespace brisvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;

// A file that cannot be opened gives "", the same as an empty one, so callers notice a missing
// file only through the comparison they make.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives the text after the first "Exec=", still escaped as it stands in the file. A missing file
// or key gives "", which cannot equal the quoted value a test expects.
std::string exec_line(const fs::path& entry) {
  std::istringstream lines(read_file(entry));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  }
  return "";
}

TEST(Autostart, ExecQuotesThePathAsOneArgument) {
  struct Case {
    const char* program;
    const char* exec;
  };
  // Two layers of escaping add up here. Quoting the argument puts a backslash before a quote,
  // dollar, backtick or backslash, and the entry file's own string rules then double each
  // backslash. So a"b becomes a\"b and then a\\"b, and one backslash ends up as four. A percent
  // sign is doubled because a single one starts a field code, and a line break becomes the two
  // characters \n so the value stays on one line.
  const Case cases[] = {
      {"/usr/bin/brisvane", R"("/usr/bin/brisvane")"},
      {"/opt/My Apps/brisvane", R"("/opt/My Apps/brisvane")"},
      {R"(/opt/a"b/brisvane)", R"("/opt/a\\"b/brisvane")"},
      {"/opt/$HOME/`id`/brisvane", R"("/opt/\\$HOME/\\`id\\`/brisvane")"},
      {R"(/opt/back\slash/brisvane)", R"("/opt/back\\\\slash/brisvane")"},
      {"/opt/100%/brisvane", R"("/opt/100%%/brisvane")"},
      {"/opt/it's/brisvane", R"("/opt/it's/brisvane")"},
      {"/opt/new\nline", R"("/opt/new\nline")"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_exec_value(c.program), c.exec) << c.program;
}

// The members depend on their order: config_ is built from temp_, and xdg_ and entry_ from
// config_. Destruction runs backwards, so xdg_ goes before the folder it points into. Nothing
// creates config_ here, so each test starts without a configuration folder.
class AutostartEntry : public ::testing::Test {
 protected:
  TempFolder temp_;
  fs::path config_ = temp_.path() / "config with spaces";
  ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.string()};
  fs::path entry_ = config_ / "autostart" / "brisvane.desktop";
};

TEST_F(AutostartEntry, RoundTrip) {
  EXPECT_FALSE(get_start_on_boot());
  // Disabling while off is no failure.
  EXPECT_TRUE(set_start_on_boot(false).ok());
  EXPECT_FALSE(get_start_on_boot());

  ASSERT_TRUE(set_start_on_boot(true).ok());
  ASSERT_TRUE(set_start_on_boot(true).ok());
  EXPECT_TRUE(get_start_on_boot());
  // set_start_on_boot takes no path and registers the running program, which here is the test
  // binary itself. The expected Exec value is therefore computed from current_executable().
  const auto program = current_executable();
  ASSERT_TRUE(program.ok());
  EXPECT_EQ(exec_line(entry_), desktop_exec_value(program.value().string()));
  // Enabling twice leaves one entry and no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry_.parent_path()), fs::directory_iterator()),
            1);

  EXPECT_TRUE(set_start_on_boot(false).ok());
  EXPECT_FALSE(get_start_on_boot());
  EXPECT_FALSE(fs::exists(entry_));
}

TEST_F(AutostartEntry, TheEntryStartsTheRightFileThroughADesktopLauncher) {
  // A program in a folder whose name needs every kind of quoting. (No "%": GLib checks that the
  // program exists before expanding "%%", so it cannot launch such a path at all.)
  const fs::path folder = temp_.path() / "Bris vane \"q\" $HOME `x` \\ it's";
  fs::create_directories(folder);
  const fs::path program = folder / "brisvane";
  const fs::path marker = temp_.path() / "started";
  // The script writes the path it was started by, without a line break, so the marker can be
  // compared directly with the program's path. The temporary stream closes at the end of the
  // statement, which completes the file before anything runs it.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$0\" > '" << marker.string() << "'\n";
  // A file made through ofstream has no execute permission, and the launch needs it.
  fs::permissions(program, fs::perms::owner_all);
  ASSERT_TRUE(enable_start_on_boot(program).ok());

  // gio parses and launches a desktop entry the way a desktop session's autostart does.
  const std::string entry = entry_.string();
  // The argument array must hold pointers to non-const char, hence the casts. The last one points
  // into entry, which has to outlive the spawn.
  char* argv[] = {const_cast<char*>("gio"), const_cast<char*>("launch"),
                  const_cast<char*>(entry.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp looks gio up in PATH and returns an error number instead of setting errno, so 0
  // means success.
  ASSERT_EQ(posix_spawnp(&pid, "gio", nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The exit of gio only says that the launch was handed over. The script runs as a process of its
  // own, so its marker has to be waited for.
  ASSERT_TRUE(testing::wait_for_file(marker));
  EXPECT_EQ(read_file(marker), program.string());
}

TEST_F(AutostartEntry, AnEntryTurnedOffByTheDesktopReadsAsOff) {
  const std::string head = "[Desktop Entry]\nType=Application\nName=Brisvane\nExec=brisvane\n";
  struct Case {
    const char* name;
    std::string text;
    bool on;
  };
  // Hidden=true or X-GNOME-Autostart-enabled=false is enough on its own to read as off, whatever
  // the other key says. Values other than true and false, such as "yes" and "off", change nothing.
  // The keys count only inside [Desktop Entry], and a file without that group reads as off.
  const Case cases[] = {
      {"as written here", head + "Terminal=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"without either key", head, true},
      {"hidden", head + "Hidden=true\n", false},
      {"shown", head + "Hidden=false\n", true},
      {"turned off in GNOME", head + "X-GNOME-Autostart-enabled=false\n", false},
      {"shown but turned off", head + "Hidden=false\nX-GNOME-Autostart-enabled=false\n", false},
      {"hidden but enabled", head + "Hidden=true\nX-GNOME-Autostart-enabled=true\n", false},
      {"not a boolean", head + "Hidden=yes\nX-GNOME-Autostart-enabled=off\n", true},
      {"only in a comment", head + "# Hidden=true\n", true},
      {"only in another group", head + "[Desktop Action quit]\nHidden=true\n", true},
      {"empty", "", false},
      {"not a desktop entry", "Hidden=false\n", false},
      {"another main group", "[Application]\nExec=brisvane\n", false},
  };
  fs::create_directories(entry_.parent_path());
  for (const auto& c : cases) {
    // Each case replaces the whole file, and the temporary stream is closed before the entry is
    // read back.
    std::ofstream(entry_, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(get_start_on_boot(), c.on) << c.name;
  }
  // Turning it on again writes an entry the desktop starts.
  ASSERT_TRUE(set_start_on_boot(true).ok());
  // The last case left a file that reads as off, so an enable that merely found an existing file
  // and stopped would fail here.
  EXPECT_TRUE(get_start_on_boot());
}

TEST_F(AutostartEntry, AFailedEnableSaysWhatFailedHere) {
  struct Case {
    const char* name;
    std::function<void()> block;
  };
  // Each block puts an obstacle at a different depth: the first makes the configuration folder
  // itself a file, the second puts a folder with content at the entry's own path.
  const Case cases[] = {
      {"a file where the folder should be",
       [&] { std::ofstream(config_) << "a file where the folder should be"; }},
      {"a folder where the entry should be",
       [&] {
         fs::create_directories(entry_);
         std::ofstream(entry_ / "keep") << "so it cannot be replaced";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the obstacle of the previous case, be it a file or a folder tree. A path that does
    // not exist is no error for remove_all, so the first turn works too.
    fs::remove_all(config_);
    c.block();
    const auto answer = set_start_on_boot(true);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().rfind("Could not enable startup: ", 0), 0u) << answer.error();
    EXPECT_EQ(answer.error().find("Windows"), std::string::npos) << answer.error();
    // An obstacle must not be taken for an entry: the state reads as off, and turning it off again
    // succeeds although there is no entry to remove.
    EXPECT_FALSE(get_start_on_boot());
    EXPECT_TRUE(set_start_on_boot(false).ok());
    // Nothing half-written is left beside the entry.
    if (fs::is_directory(entry_.parent_path())) {
      // Only the second case gets here, since in the first the parent's parent is a file. The
      // single item counted is the blocking folder itself.
      EXPECT_EQ(
          std::distance(fs::directory_iterator(entry_.parent_path()), fs::directory_iterator()), 1);
    }
  }
}

TEST(Folders, FollowTheXdgRules) {
  struct Case {
    std::optional<std::string> xdg_data;
    std::optional<std::string> xdg_config;
    std::optional<std::string> home;
    const char* data;    // "" when it fails
    const char* config;  // "" when it fails
  };
  // An absent, a relative and an empty XDG value all lead to the same defaults under HOME. Only an
  // absolute path is taken as it is.
  const Case cases[] = {
      {"/x/data", "/x/config", "/home/p", "/x/data", "/x/config"},
      {std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share", "/home/p/.config"},
      // Relative XDG folders are ignored.
      {"rel/data", "rel/config", "/home/p", "/home/p/.local/share", "/home/p/.config"},
      {"", "", "/home/p", "/home/p/.local/share", "/home/p/.config"},
  };
  for (const auto& c : cases) {
    ScopedEnv data("XDG_DATA_HOME", c.xdg_data);
    ScopedEnv config("XDG_CONFIG_HOME", c.xdg_config);
    ScopedEnv home("HOME", c.home);
    const auto data_dir = local_data_dir();
    const auto config_folder = config_dir();
    ASSERT_TRUE(data_dir.ok() && config_folder.ok());
    EXPECT_EQ(data_dir.value(), fs::path(c.data));
    EXPECT_EQ(config_folder.value(), fs::path(c.config));
  }
  // The program's own folder lies directly below the data folder, so /x/data gives
  // /x/data/com.brisvane.app.
  ScopedEnv data("XDG_DATA_HOME", "/x/data");
  EXPECT_EQ(application_data_dir().value(), fs::path("/x/data/com.brisvane.app"));
}

TEST(UninstallEntries, CleanUpHasNothingToDoHere) {
  EXPECT_TRUE(cleanup_duplicate_uninstall_entries("1.0.68").ok());
}

TEST(InstalledProgram, AfterAnUpgradeReplacesTheFileItsPathStillNamesIt) {
  TempFolder temp;
  const fs::path program = temp.path() / "brisvane";
  // Works on a copy, because the file at this path is replaced during the run and the built helper
  // has to stay as it is.
  fs::copy_file(BRISVANE_UPGRADED_PROGRAM, program);
  // popen passes the command to a shell, and the single quotes keep the path one word there.
  std::FILE* out = popen(("'" + program.string() + "'").c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char block[512];
  while (std::fgets(block, sizeof block, out) != nullptr) text += block;
  // All output has been read to its end by now, so the program cannot be stuck on a full pipe.
  // pclose gives the wait status, and 0 means a normal exit with code 0.
  ASSERT_EQ(pclose(out), 0) << text;
  // The kernel's link names the old file as deleted; the path the program restarts is the file
  // that now holds the new program.
  EXPECT_EQ(text, program.string() + "\n" + program.string() + " (deleted)\n");
}

TEST(InstalledProgram, TheKernelsMarkOfAReplacedFileIsDropped) {
  struct Case {
    std::string link;
    std::string path;
  };
  // Only one mark at the very end is removed. A folder named "b (deleted)" in the middle keeps its
  // name, and a doubled mark loses just the last one, which leaves the name of a file that itself
  // ends in " (deleted)".
  const Case cases[] = {
      {"/usr/bin/brisvane (deleted)", "/usr/bin/brisvane"},
      {"/usr/bin/brisvane", "/usr/bin/brisvane"},
      {"/opt/b (deleted)/brisvane", "/opt/b (deleted)/brisvane"},
      {"/usr/bin/brisvane (deleted) (deleted)", "/usr/bin/brisvane (deleted)"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_deleted_mark(c.link).string(), c.path) << c.link;
}

}  // namespace
}  // namespace brisvane::platform
