#include "shell/commands/program_commands.hpp"

#include <gtest/gtest.h>

#include "shell/bridge/bridge_client.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/commands/shell_operations.hpp"

namespace brisvane::shell {
namespace {

using nlohmann::json;
using testing::command;

class FailingWindow final : public WindowControl {
 public:
  void minimize() override {}
  void maximize() override {}
  void unmaximize() override {}
  void toggle_maximize() override {}
  bool is_maximized() override { return false; }
  void close() override {}
  void start_dragging() override {}
  WindowResult hide() override {
    ++hides;
    return WindowResult::failure("the window system refused");
  }
  void show() override {}
  void exit_process(int) override {}
  void restart_process() override {}
  int hides = 0;
};

json start_args() {
  return {{"queueId", 420},       {"pickChamp", "Ahri"}, {"pickChampBackup", ""},
          {"pickChampThird", ""}, {"banChamp", ""},      {"banChampBackup", ""},
          {"banChampThird", ""},  {"autoAccept", true},  {"acceptMode", "instant"},
          {"playAgain", false},   {"autoLockDelay", 0}};
}

// No League client anywhere: discovery reads no command lines.
class ProgramCommandsTest : public ::testing::Test {
 protected:
  ProgramCommandsTest()
      : connector_(std::make_shared<const lcu::LcuConnector>(
            platform::fixed_command_line_source(std::nullopt), "")),
        dispatcher_(program_commands({app_, connector_, hub_, window_, art_downloads_, {}}),
                    shell_operations(window_), hub_) {}

  EventHub hub_;
  AppState app_;
  std::shared_ptr<const lcu::LcuConnector> connector_;
  AttachedWindow window_;
  champions::ArtDownloads art_downloads_{champions::ArtDownloadOptions{""}, hub_};
  Dispatcher dispatcher_;
};

TEST_F(ProgramCommandsTest, NamesMatchExactlyAndCaseSensitively) {
  FailingWindow window;
  window_.attach(&window);
  for (const auto* name : {"Hide_Main_Window", "HIDE_MAIN_WINDOW", "hide_main_window ",
                           "hide-main-window", "hide_main_windo"}) {
    const auto answer = command(dispatcher_, name);
    EXPECT_EQ(answer["ok"], false) << name;
    EXPECT_EQ(answer["error"], std::string("unknown command `") + name + "`");
  }
  EXPECT_EQ(window.hides, 0);
  window_.attach(nullptr);
}

TEST_F(ProgramCommandsTest, HideMainWindowRejectsWithTheWindowsText) {
  EXPECT_EQ(command(dispatcher_, "hide_main_window")["error"], "Main window was not found.");
  FailingWindow window;
  window_.attach(&window);
  EXPECT_EQ(command(dispatcher_, "hide_main_window")["error"], "the window system refused");
  EXPECT_EQ(window.hides, 1);
  window_.attach(nullptr);
}

TEST_F(ProgramCommandsTest, ClientCommandsWithoutAClient) {
  EXPECT_EQ(command(dispatcher_, "check_lcu"), json({{"id", 1}, {"ok", true}, {"value", false}}));
  EXPECT_EQ(command(dispatcher_, "debug_champ_select"),
            json({{"id", 1}, {"ok", false}, {"error", "LCU not found"}}));
}

TEST_F(ProgramCommandsTest, StartAutomationArgumentsAreCheckedBeforeAnythingRuns) {
  struct Case {
    const char* key;
    json value;  // null: the key is left out
    const char* error;
  };
  const Case cases[] = {
      {"queueId", 420.5,
       "invalid args `queueId` for command `start_automation`: expected a signed integer"},
      {"autoLockDelay", -1,
       "invalid args `autoLockDelay` for command `start_automation`: expected an unsigned "
       "integer"},
      {"autoLockDelay", 1.5,
       "invalid args `autoLockDelay` for command `start_automation`: expected an unsigned "
       "integer"},
      {"banChampThird", nullptr,
       "invalid args `banChampThird` for command `start_automation`: missing required key "
       "`banChampThird`"},
  };
  for (const auto& c : cases) {
    auto args = start_args();
    if (c.value.is_null()) {
      args.erase(c.key);
    } else {
      args[c.key] = c.value;
    }
    EXPECT_EQ(command(dispatcher_, "start_automation", args)["error"], c.error) << c.key;
  }
  EXPECT_FALSE(app_.automation_on());
  EXPECT_EQ(app_.champions(), engine::ChampionChoices{});
}

TEST_F(ProgramCommandsTest, QueueIdMayBeNegative) {
  auto args = start_args();
  args["queueId"] = -1;
  EXPECT_EQ(command(dispatcher_, "start_automation", args)["ok"], true);
  EXPECT_TRUE(app_.automation_on());
  EXPECT_EQ(app_.champions().pick, "Ahri");
  EXPECT_EQ(command(dispatcher_, "stop_automation")["value"], nullptr);
  EXPECT_FALSE(app_.automation_on());
}

}  // namespace
}  // namespace brisvane::shell
