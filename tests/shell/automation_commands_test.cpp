#include "shell/automation_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/bridge_client.hpp"
#include "shell/dispatcher.hpp"
#include "shell/event_recorder.hpp"
#include "shell/program_commands.hpp"
#include "shell/shell_operations.hpp"
#include "support/lcu_sim_process.hpp"

namespace brisvane::shell {
namespace {

using nlohmann::json;
using testing::command;
using testing::EventRecorder;

json start_args(const std::string& pick, const std::string& accept_mode) {
  return {{"queueId", 420},       {"pickChamp", pick},  {"pickChampBackup", ""},
          {"pickChampThird", ""}, {"banChamp", ""},     {"banChampBackup", ""},
          {"banChampThird", ""},  {"autoAccept", true}, {"acceptMode", accept_mode},
          {"playAgain", false},   {"autoLockDelay", 0}};
}

json champions(const std::string& pick) {
  return {{"pickChamp", pick}, {"pickChampBackup", "Garen"}, {"pickChampThird", ""},
          {"banChamp", ""},    {"banChampBackup", ""},       {"banChampThird", ""}};
}

// Index of the first `message` at or after `from`; -1 when there is none.
long find(const std::vector<std::string>& statuses, const std::string& message, long from = 0) {
  for (long i = std::max(from, 0L); i < static_cast<long>(statuses.size()); ++i) {
    if (statuses[i] == message) return i;
  }
  return -1;
}

// The times (ms) of the accept POSTs the simulator received.
std::vector<long long> accept_times(const testsupport::LcuSimProcess& sim) {
  std::vector<long long> times;
  for (const auto& request : sim.requests()) {
    if (request["method"] == "POST" && request["path"] == lcu::paths::kReadyCheckAccept) {
      times.push_back(request["t_ms"].get<long long>());
    }
  }
  return times;
}

class AutomationCommandsTest : public ::testing::Test {
 protected:
  AutomationCommandsTest()
      : connector_(
            std::make_shared<const lcu::LcuConnector>(sim_.command_line_source(), sim_.ca_pem())),
        dispatcher_(program_commands({app_, connector_, hub_, window_, art_downloads_, {}}),
                    shell_operations(window_), hub_) {}

  // One accept loop passes no faster than its pause, so two accepts closer together than that
  // come from two loops. Waits for `accepts` more accepts first.
  void expect_one_loop_over(std::size_t accepts) {
    const auto before = recorder_.count("auto-accept-fired");
    ASSERT_TRUE(recorder_.wait_for_count("auto-accept-fired", before + accepts));
    const auto times = accept_times(sim_);
    ASSERT_GE(times.size(), accepts);
    for (std::size_t i = times.size() - accepts + 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], kAcceptPass.count() - 50) << "accept " << i;
    }
  }

  testsupport::LcuSimProcess sim_;
  EventHub hub_;
  AppState app_;
  std::shared_ptr<const lcu::LcuConnector> connector_;
  AttachedWindow window_;
  champions::ArtDownloads art_downloads_{champions::ArtDownloadOptions{""}, hub_};
  Dispatcher dispatcher_;
  EventRecorder recorder_{dispatcher_};
};

TEST_F(AutomationCommandsTest, ASecondStartEndsTheFirstRunBeforeItsOwnBegins) {
  sim_.phase("ReadyCheck");
  // The first run waits 9 seconds before accepting: the long sleep a 200 ms pause cannot cover.
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Ahri", "slow"))["ok"], true);
  ASSERT_TRUE(recorder_.wait_for_status("Match found! Accepting in 9 seconds..."));
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Garen", "instant"))["ok"], true);
  // The first run cancelled the search as it stopped. Once the second run searches again, the
  // match is found again (sooner, the second run's own search could undo the ready check).
  ASSERT_TRUE(recorder_.wait([](const EventRecorder& r) {
    const auto statuses = r.statuses();
    const long second = find(statuses, "Connecting to League client...",
                             find(statuses, "Match found! Accepting in 9 seconds...") + 1);
    return second != -1 && find(statuses, "Searching for match...", second) != -1;
  }));
  sim_.phase("ReadyCheck");
  ASSERT_TRUE(recorder_.wait_for_status("Match found! Accepting..."));

  const auto statuses = recorder_.statuses();
  const long slow = find(statuses, "Match found! Accepting in 9 seconds...");
  const long stopped = find(statuses, "Stopped.", slow);
  const long second = find(statuses, "Connecting to League client...", slow);
  ASSERT_NE(stopped, -1);
  EXPECT_LT(stopped, second);
  EXPECT_LT(second, find(statuses, "Match found! Accepting...", second));
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Connecting to League client..."), 2);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Stopped."), 1);
  // The first run's delayed accept never happens.
  EXPECT_EQ(find(statuses, "Accepting match..."), -1) << ::testing::PrintToString(statuses);
  EXPECT_EQ(app_.champions->read().pick, "Garen");
}

TEST_F(AutomationCommandsTest, StopWithoutARunEmitsNothing) {
  EXPECT_EQ(command(dispatcher_, "stop_automation")["value"], nullptr);
  EXPECT_FALSE(app_.automation_running->is_set());
  EXPECT_TRUE(recorder_.events().empty());
}

TEST_F(AutomationCommandsTest, NamesStoredBeforeAStartAreReplacedByTheStartsOwn) {
  ASSERT_EQ(command(dispatcher_, "update_automation_champions", champions("Annie"))["ok"], true);
  EXPECT_EQ(app_.champions->read().pick, "Annie");
  EXPECT_EQ(app_.champions->read().pick_backup, "Garen");
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Ahri", "instant"))["ok"], true);
  EXPECT_EQ(app_.champions->read(), (engine::ChampionChoices{"Ahri", "", "", "", "", ""}));
  ASSERT_TRUE(recorder_.wait([](const EventRecorder& r) {
    for (const auto& s : r.statuses()) {
      if (s.starts_with("IDs")) return true;
    }
    return false;
  }));
  for (const auto& s : recorder_.statuses()) {
    if (s.starts_with("IDs")) {
      EXPECT_NE(s.find("103"), std::string::npos) << s;
      EXPECT_EQ(s.find("86"), std::string::npos) << s;
    }
  }
}

TEST_F(AutomationCommandsTest, AutoAcceptFiresAfterAReadyCheck) {
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", true}})["ok"], true);
  sim_.phase("ReadyCheck");
  ASSERT_TRUE(recorder_.wait_for_count("auto-accept-fired", 1));
  const auto events = recorder_.events();
  const auto fired = std::find_if(events.begin(), events.end(),
                                  [](const json& e) { return e["event"] == "auto-accept-fired"; });
  EXPECT_EQ((*fired)["payload"], true);
  EXPECT_FALSE(accept_times(sim_).empty());

  // Switched off, the loop ends: no accept follows the last one it was making.
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", false}})["ok"], true);
  {
    std::lock_guard lock(app_.accept_loop_lock);
    if (app_.accept_loop_thread.joinable()) app_.accept_loop_thread.join();
  }
  const auto accepts = accept_times(sim_).size();
  const auto loop_ended_at = sim_.requests().size();
  ASSERT_TRUE(sim_.wait_for_phase("ReadyCheck"));
  EXPECT_EQ(accept_times(sim_).size(), accepts);
  EXPECT_GT(sim_.requests().size(), loop_ended_at);  // the phase poll above
}

TEST_F(AutomationCommandsTest, SwitchingOnTwiceStartsOneLoop) {
  sim_.phase("ReadyCheck");
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", true}}, 1)["ok"], true);
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", true}}, 2)["ok"], true);
  expect_one_loop_over(5);
}

TEST_F(AutomationCommandsTest, OffThenOnDuringAPassLeavesOneLoop) {
  sim_.phase("ReadyCheck");
  // The first loop's phase read is held for a second, so both switches land while it is inside
  // its pass; when the read returns the flag reads true again.
  testsupport::SimFault slow_phase;
  slow_phase.path_prefix = lcu::paths::kGameflowPhase;
  slow_phase.status = 0;
  slow_phase.delay_ms = 1000;
  sim_.faults(slow_phase);
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", true}}, 1)["ok"], true);
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", false}}, 2)["ok"], true);
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", true}}, 3)["ok"], true);
  expect_one_loop_over(5);
}

}  // namespace
}  // namespace brisvane::shell
