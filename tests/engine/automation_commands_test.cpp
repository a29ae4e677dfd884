#include "engine/automation_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <iterator>
#include <latch>
#include <mutex>
#include <stdexcept>

#include "shell/bridge/bridge_client.hpp"
#include "shell/bridge/dispatcher.hpp"
#include "shell/bridge/event_recorder.hpp"
#include "shell/commands/program_commands.hpp"
#include "shell/commands/shell_operations.hpp"
#include "support/lcu_sim_process.hpp"

namespace brisvane::shell {
namespace {

using engine::kAcceptPass;
using engine::kRunFailedMessage;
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

// The simulator's command lines, except that the next few reads throw: the failure a thread
// entry must survive.
class FailingSource final : public platform::CommandLineSource {
 public:
  explicit FailingSource(std::shared_ptr<const platform::CommandLineSource> real)
      : real_(std::move(real)) {}
  void fail_next(int reads) { failures_left_ = reads; }
  // Resolves once a read has thrown.
  std::shared_future<void> failed() const { return failed_; }

 protected:
  std::optional<std::string> do_read() const override {
    if (failures_left_.fetch_sub(1) > 0) {
      std::call_once(failed_once_, [this] { failed_promise_.set_value(); });
      throw std::runtime_error("command lines unreadable");
    }
    return real_->read();
  }

 private:
  std::shared_ptr<const platform::CommandLineSource> real_;
  mutable std::atomic<int> failures_left_{0};
  mutable std::once_flag failed_once_;
  mutable std::promise<void> failed_promise_;
  std::shared_future<void> failed_ = failed_promise_.get_future().share();
};

std::size_t threads_of_this_process() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// The champion ids of the simulator's champions, as the run's "IDs" status writes them.
constexpr std::string_view kAhriPick = "pick=Some(103)";
constexpr std::string_view kGarenPick = "pick=Some(86)";

class AutomationCommandsTest : public ::testing::Test {
 protected:
  explicit AutomationCommandsTest(std::chrono::milliseconds start_pause = kStartPause)
      : app_(start_pause),
        connector_(std::make_shared<const lcu::LcuConnector>(source_, sim_.ca_pem())),
        dispatcher_(program_commands({app_, connector_, hub_, window_, art_downloads_, {}}),
                    shell_operations(window_), hub_) {}

  // Sends a command without waiting for its answer, as the page does.
  std::future<std::string> send(const std::string& name, const json& args, int id) {
    auto answer = std::make_shared<std::promise<std::string>>();
    auto future = answer->get_future();
    dispatcher_.handle(
        json({{"id", id}, {"kind", "command"}, {"name", name}, {"args", args}}).dump(),
        [answer](std::string text) { answer->set_value(std::move(text)); });
    return future;
  }

  // The "IDs" statuses of every run so far.
  std::vector<std::string> id_lines() const {
    std::vector<std::string> lines;
    for (const auto& s : recorder_.statuses()) {
      if (s.starts_with("IDs")) lines.push_back(s);
    }
    return lines;
  }
  bool wait_for_ids(std::string_view pick) const {
    return recorder_.wait([pick](const EventRecorder& r) {
      for (const auto& s : r.statuses()) {
        if (s.starts_with("IDs") && s.find(pick) != std::string::npos) return true;
      }
      return false;
    });
  }
  long runs_begun() const {
    const auto statuses = recorder_.statuses();
    return std::count(statuses.begin(), statuses.end(), "Connecting to League client...");
  }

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
  std::shared_ptr<FailingSource> source_ =
      std::make_shared<FailingSource>(sim_.command_line_source());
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
  EXPECT_EQ(app_.champions().pick, "Garen");
}

TEST_F(AutomationCommandsTest, StopWithoutARunEmitsNothing) {
  EXPECT_EQ(command(dispatcher_, "stop_automation")["value"], nullptr);
  EXPECT_FALSE(app_.automation_on());
  EXPECT_TRUE(recorder_.events().empty());
}

TEST_F(AutomationCommandsTest, NamesStoredBeforeAStartAreReplacedByTheStartsOwn) {
  ASSERT_EQ(command(dispatcher_, "update_automation_champions", champions("Annie"))["ok"], true);
  EXPECT_EQ(app_.champions().pick, "Annie");
  EXPECT_EQ(app_.champions().pick_backup, "Garen");
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Ahri", "instant"))["ok"], true);
  EXPECT_EQ(app_.champions(), (engine::ChampionChoices{"Ahri", "", "", "", "", ""}));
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
  app_.wait_for_accept_loop_end();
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

TEST_F(AutomationCommandsTest, StopAnswersWhileEveryClientReadIsStalled) {
  sim_.phase("None");
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Ahri", "instant"))["ok"], true);
  ASSERT_TRUE(recorder_.wait_for_status("Waiting..."));
  testsupport::SimFault stalled;
  stalled.path_prefix = "/";
  stalled.status = 0;
  stalled.delay_ms = 9000;
  // Enough for the run's read under way and the first request of every read below; what comes
  // later (a read's further requests, the DELETE) may be delayed too.
  stalled.count = 20;
  sim_.faults(stalled);

  // A poll's worth of reads, several times over, as the page sends them to a slow client.
  std::mutex mutex;
  std::condition_variable answered_changed;
  int reads_answered = 0;
  int reads_sent = 0;
  for (int poll = 0; poll < 3; ++poll) {
    for (const char* name : {"check_lcu", "get_dodge_penalty", "get_riot_profile",
                             "get_ranked_queue_status", "get_champion_list"}) {
      const bool stalls = std::string_view(name) != "check_lcu";  // discovery reads /proc only
      reads_sent += stalls ? 1 : 0;
      dispatcher_.handle(json({{"id", poll}, {"kind", "command"}, {"name", name}}).dump(),
                         [&, stalls](std::string) {
                           std::lock_guard lock(mutex);
                           reads_answered += stalls ? 1 : 0;
                           answered_changed.notify_all();
                         });
    }
  }

  ASSERT_EQ(command(dispatcher_, "stop_automation")["ok"], true);
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(reads_answered, 0);
  }
  EXPECT_FALSE(app_.automation_on());

  // The run's read under way and its DELETE both wait out the delay.
  ASSERT_TRUE(recorder_.wait(
      [](const EventRecorder& r) {
        const auto statuses = r.statuses();
        return !statuses.empty() && statuses.back() == "Stopped.";
      },
      std::chrono::seconds(60)));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(answered_changed.wait_for(lock, std::chrono::seconds(60),
                                        [&] { return reads_answered == reads_sent; }));
  lock.unlock();
  const auto requests = sim_.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const json& r) { return r["method"] == "DELETE"; }),
            1);
}

TEST_F(AutomationCommandsTest, AStopDuringTheStartsPauseWinsAndALaterStartRuns) {
  auto started = send("start_automation", start_args("Ahri", "instant"), 1);
  ASSERT_EQ(command(dispatcher_, "stop_automation", json::object(), 2)["ok"], true);
  EXPECT_FALSE(app_.automation_on());
  EXPECT_EQ(json::parse(started.get())["ok"], true);
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Garen", "instant"), 3)["ok"],
            true);
  EXPECT_TRUE(app_.automation_on());
  // The second start ran only once the first had ended, so whatever the first did is in by now.
  ASSERT_TRUE(wait_for_ids(kGarenPick));
  EXPECT_EQ(runs_begun(), 1) << ::testing::PrintToString(recorder_.statuses());
  EXPECT_EQ(id_lines().size(), 1u);
}

TEST_F(AutomationCommandsTest, OfTwoStartsRacingOnlyTheLaterRuns) {
  for (int round = 0; round < 3; ++round) {
    std::latch together{2};
    const auto start = [&](const std::string& pick, int id) {
      return std::async(std::launch::async, [&, pick, id] {
        together.arrive_and_wait();
        return command(dispatcher_, "start_automation", start_args(pick, "instant"), id);
      });
    };
    auto ahri = start("Ahri", 1);
    auto garen = start("Garen", 2);
    ASSERT_EQ(ahri.get()["ok"], true);
    ASSERT_EQ(garen.get()["ok"], true);
    // The later of the two wrote its names last, and its run is the one that begins.
    const bool garen_won = app_.champions().pick == "Garen";
    ASSERT_TRUE(wait_for_ids(garen_won ? kGarenPick : kAhriPick));
    EXPECT_EQ(runs_begun(), 1) << ::testing::PrintToString(recorder_.statuses());
    EXPECT_EQ(id_lines().size(), 1u);
    ASSERT_EQ(command(dispatcher_, "stop_automation")["ok"], true);
    ASSERT_TRUE(recorder_.wait_for_status("Stopped.", 1));
    recorder_.clear();
  }
}

TEST_F(AutomationCommandsTest, AFailedRunEndsWithAFinalStatusAndTheNextStartRuns) {
  source_->fail_next(1);
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Ahri", "instant"))["ok"], true);
  ASSERT_TRUE(recorder_.wait_for_status(std::string(kRunFailedMessage)));
  const auto events = recorder_.events();
  EXPECT_EQ(events.back()["payload"],
            json({{"running", false}, {"message", kRunFailedMessage}, {"phase", "error"}}));

  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Garen", "instant"))["ok"], true);
  ASSERT_TRUE(wait_for_ids(kGarenPick));
  ASSERT_EQ(command(dispatcher_, "stop_automation")["ok"], true);
  ASSERT_TRUE(recorder_.wait_for_status("Stopped."));
}

TEST_F(AutomationCommandsTest, AFailedAcceptLoopLeavesAutoAcceptToSwitchOnAgain) {
  source_->fail_next(1);
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", true}}, 1)["ok"], true);
  ASSERT_EQ(source_->failed().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", false}}, 2)["ok"], true);
  app_.wait_for_accept_loop_end();
  EXPECT_FALSE(app_.auto_accept_on());

  sim_.phase("ReadyCheck");
  ASSERT_EQ(command(dispatcher_, "set_auto_accept", {{"enabled", true}}, 3)["ok"], true);
  ASSERT_TRUE(recorder_.wait_for_count("auto-accept-fired", 1));
}

// Starts that go straight from the cleared flag to waiting for the previous run, so a stop sent
// after one lands while it waits.
class AutomationWithoutPauseTest : public AutomationCommandsTest {
 protected:
  AutomationWithoutPauseTest() : AutomationCommandsTest(std::chrono::milliseconds(0)) {}

  // A run picking Ahri has begun, and from now on its stop is slow (its DELETE takes 1.5 s).
  void run_ahri_then_slow_the_stop() {
    sim_.phase("None");
    ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Ahri", "instant"), 1)["ok"],
              true);
    ASSERT_TRUE(wait_for_ids(kAhriPick));
    testsupport::SimFault slow_cancel;
    slow_cancel.path_prefix = lcu::paths::kSearch;
    slow_cancel.status = 0;
    slow_cancel.delay_ms = 1500;
    sim_.faults(slow_cancel);
  }
};

TEST_F(AutomationWithoutPauseTest, AStopWhileTheStartWaitsForThePreviousRunWins) {
  // The first run's stop takes a while (its DELETE is slow), so the next start waits for it.
  ASSERT_NO_FATAL_FAILURE(run_ahri_then_slow_the_stop());
  auto started = send("start_automation", start_args("Garen", "instant"), 2);
  ASSERT_EQ(command(dispatcher_, "stop_automation", json::object(), 3)["ok"], true);
  EXPECT_FALSE(app_.automation_on());
  EXPECT_EQ(json::parse(started.get())["ok"], true);
  ASSERT_TRUE(recorder_.wait_for_status("Stopped."));

  // A third start waits for the stopped second one; the second never ran.
  ASSERT_EQ(command(dispatcher_, "start_automation", start_args("Ahri", "instant"), 4)["ok"], true);
  ASSERT_TRUE(recorder_.wait_for_status("Connecting to League client...", 2));
  ASSERT_TRUE(recorder_.wait([](const EventRecorder& r) {
    long ids = 0;
    for (const auto& s : r.statuses()) ids += s.starts_with("IDs") ? 1 : 0;
    return ids == 2;
  }));
  EXPECT_EQ(runs_begun(), 2) << ::testing::PrintToString(recorder_.statuses());
  for (const auto& line : id_lines()) EXPECT_NE(line.find(kAhriPick), std::string::npos) << line;
}

TEST_F(AutomationWithoutPauseTest, OfABurstOfStartsBehindASlowStopOnlyTheLastRuns) {
  ASSERT_NO_FATAL_FAILURE(run_ahri_then_slow_the_stop());
  const auto threads_before = threads_of_this_process();
  for (int id = 2; id <= 21; ++id) {
    ASSERT_EQ(command(dispatcher_, "start_automation",
                      start_args(id == 21 ? "Garen" : "Ahri", "instant"), id)["ok"],
              true);
  }
  // While the first run is still stopping, the twenty starts wait on one thread, not twenty.
  EXPECT_LE(threads_of_this_process(), threads_before + 3);
  ASSERT_TRUE(wait_for_ids(kGarenPick));
  EXPECT_EQ(runs_begun(), 2) << ::testing::PrintToString(recorder_.statuses());
  const auto lines = id_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(kAhriPick), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace brisvane::shell
