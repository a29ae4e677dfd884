// The automation run woken by the client's event stream, against the simulator.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "action_json.hpp"
#include "engine/run_automation.hpp"
#include "lcu/event_stream.hpp"
#include "lcu/lcu_client.hpp"
#include "run_harness.hpp"
#include "support/shared_sim_test.hpp"

namespace brisvane::engine {
namespace {

using testing::instant_config;
using testing::paced_config;
using testing::RunHarness;
using testsupport::Json;
using namespace std::chrono_literals;

constexpr const char* kSearch = "/lol-lobby/v2/lobby/matchmaking/search";
constexpr const char* kAccept = "/lol-matchmaking/v1/ready-check/accept";

Json pick_turn(bool mine) {
  Json team = Json::array();
  for (int cell = 0; cell < 5; ++cell) team.push_back({{"cellId", cell}});
  return {
      {"localPlayerCellId", 2},
      {"myTeam", team},
      {"actions", Json::array({Json::array({testing::action(22, mine ? 2 : 1, "pick", true)})})},
      {"timer", {{"phase", "BAN_PICK"}}}};
}

// A stream that always presents the wrong token: the upgrade is refused, HTTPS is not touched.
class WrongTokenStream final : public lcu::EventSource {
 public:
  WrongTokenStream(const std::string& root, Listener listener)
      : inner_(root, std::move(listener)) {}

 protected:
  void do_follow(const lcu::LcuCredentials& credentials) override {
    lcu::LcuCredentials wrong = credentials;
    wrong.auth = "cmlvdDp3cm9uZw==";  // riot:wrong
    inner_.follow(wrong);
  }
  bool is_live() const override { return inner_.live(); }

 private:
  lcu::ClientEventStream inner_;
};

class RunWithEvents : public testsupport::SharedSimTest {
 protected:
  void SetUp() override {
    SharedSimTest::SetUp();
    sim_->withhold_events(false);
  }
  void TearDown() override { sim_->withhold_events(false); }

  std::unique_ptr<RunHarness> start(AutomationConfig config,
                                    lcu::EventSourceFactory events = lcu::client_event_stream()) {
    return std::make_unique<RunHarness>(sim_->command_line_source(), sim_->ca_pem(),
                                        std::move(config), std::move(events));
  }

  static bool acting(const Json& r) { return r["method"] != "GET"; }

  // The requests that act, each run of repeats (an accept sent again while the check lasts)
  // taken once: method, path and body.
  static std::vector<std::string> acting_requests() {
    std::vector<std::string> out;
    for (const Json& r : sim_->requests()) {
      if (!acting(r)) continue;
      std::string line = r["method"].get<std::string>() + " " + r["path"].get<std::string>() + " " +
                         r["body"].dump();
      if (out.empty() || out.back() != line) out.push_back(std::move(line));
    }
    return out;
  }

  // Each status text once, in the order it first appeared (cycles repeat some every time). The
  // session dump is left out: it shows the bots' moves, which keep their own clock.
  static std::vector<std::string> distinct_statuses(const RunHarness& run) {
    std::vector<std::string> out;
    for (const std::string& m : run.sink().messages()) {
      if (m.starts_with("=== ") || m.starts_with("  group=")) continue;
      if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    }
    return out;
  }

  static void expect_last_request_is_the_cancel() {
    const Json log = sim_->requests();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["method"], "DELETE");
    EXPECT_EQ(log.back()["path"], kSearch);
    const auto deletes = std::count_if(log.begin(), log.end(), [](const Json& r) {
      return r["method"] == "DELETE" && r["path"] == kSearch;
    });
    EXPECT_EQ(deletes, 1);
  }
};

TEST_F(RunWithEvents, AWholeChampionSelectActsTheSameWithTheStreamOnOrWithheld) {
  struct Outcome {
    std::vector<std::string> statuses;
    std::vector<std::string> acting;
  };
  Outcome outcomes[2];
  for (const bool withheld : {false, true}) {
    sim_->reset();
    sim_->withhold_events(withheld);
    // Each phase outlasts a paced cycle, so polling alone sees every one of them too.
    sim_->load_scenario(Json::parse(R"({
      "name": "quick draft", "queue_id": 420, "mode": "draft", "local_cell": 2,
      "start_phase": "Lobby",
      "my_team": [{"cell": 0, "ban": 1, "pick": 1}, {"cell": 1, "ban": 2, "pick": 12},
                  {"cell": 2}, {"cell": 3, "ban": 4, "pick": 18}, {"cell": 4, "ban": 5, "pick": 22}],
      "their_team": [{"cell": 5, "ban": 6, "pick": 24}, {"cell": 6, "ban": 7, "pick": 25},
                     {"cell": 7, "ban": 8, "pick": 26}, {"cell": 8, "ban": 9, "pick": 27},
                     {"cell": 9, "ban": 10, "pick": 28}],
      "durations_ms": {"ready_check_delay": 1500, "ready_check": 10000,
                       "accept_to_champ_select": 200, "planning": 2500, "ban_turn": 8000,
                       "ban_reveal": 200, "pick_turn": 8000, "finalization": 60000,
                       "game_start": 60000, "game": 60000}
    })"));
    sim_->clear_requests();
    auto run = start(paced_config());
    if (!withheld) {
      ASSERT_TRUE(sim_->wait_for_subscribers(1));
    }
    ASSERT_GE(run->sink().wait_for_message("All done! Good luck!", 0, 30s), 0)
        << (withheld ? "withheld" : "stream on");
    run->stop();
    outcomes[withheld] = {distinct_statuses(*run), acting_requests()};
  }
  EXPECT_EQ(outcomes[0].statuses, outcomes[1].statuses);
  EXPECT_EQ(outcomes[0].acting, outcomes[1].acting);
  // Sanity of the comparison: both went the whole way.
  EXPECT_NE(std::find(outcomes[0].acting.begin(), outcomes[0].acting.end(),
                      std::string("POST ") + kAccept + " {}"),
            outcomes[0].acting.end());
}

TEST_F(RunWithEvents, AnAnnouncementEndsTheCycleWaitEarly) {
  // Paced mode waits 500 ms between cycles; the accept must come well inside that.
  auto run = start(paced_config());
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  sim_->send("POST", lcu::paths::kLobby, Json{{"queueId", 420}});
  sim_->send("POST", kSearch);
  const long at = run->sink().wait_for_message("Searching for match...");
  ASSERT_GE(at, 0);
  // Just after a cycle's status, so its wait has begun.
  run->sink().wait_for_message("Searching for match...", static_cast<std::size_t>(at) + 1);
  sim_->clear_requests();
  sim_->send("GET", "/lol-summoner/v1/current-summoner");  // marks the moment on the log
  sim_->phase("ReadyCheck");
  ASSERT_GE(run->sink().wait_for_message("Match found! Accepting...", static_cast<std::size_t>(at)),
            0);
  // The status comes just before the accept is sent: look until the simulator has logged it.
  double marker = -1, accepted = -1;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (accepted < 0 && std::chrono::steady_clock::now() < deadline) {
    for (const Json& r : sim_->requests()) {
      if (marker < 0 && r["path"] == "/lol-summoner/v1/current-summoner") marker = r["t_ms"];
      if (accepted < 0 && r["path"] == kAccept) accepted = r["t_ms"];
    }
    if (accepted < 0) std::this_thread::sleep_for(5ms);
  }
  ASSERT_GE(marker, 0);
  ASSERT_GE(accepted, 0);
  EXPECT_LT(accepted - marker, 250) << "the run slept its whole wait";
  run->stop();
}

TEST_F(RunWithEvents, AFloodOfSessionResendsSendsNothingMore) {
  auto run = start(instant_config());
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  sim_->put_session(pick_turn(true));
  ASSERT_GE(run->sink().wait_for_message("Pick lock result: true"), 0);
  const Json locked = sim_->send("GET", lcu::paths::kChampSelectSession).json();
  sim_->clear_requests();
  // The client re-sends the whole session on every timer tick.
  sim_->publish_event({{"uri", lcu::paths::kChampSelectSession},
                       {"eventType", "Update"},
                       {"data", locked},
                       {"repeat", 300}});
  const std::size_t seen = run->sink().size();
  // Enough cycles to have taken the flood in.
  for (int i = 0; i < 20; ++i)
    run->sink().wait_for_message("No ban action found (waiting...)", seen + i);
  run->stop();
  std::vector<std::string> sent;
  for (const Json& r : sim_->requests()) {
    if (acting(r))
      sent.push_back(r["method"].get<std::string>() + " " + r["path"].get<std::string>());
  }
  EXPECT_EQ(sent, std::vector<std::string>{std::string("DELETE ") + kSearch});
}

TEST_F(RunWithEvents, AClientRestartClosesTheStreamAndTheRecoveryBringsItBack) {
  auto run = start(instant_config());
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  ASSERT_GE(run->sink().wait_for_message("Waiting..."), 0);
  sim_->restart();
  sim_->clear_requests();
  sim_->phase("ReadyCheck");
  // The run finds the new client and the stream follows it there.
  ASSERT_GE(run->sink().wait_for_message("Match found! Accepting..."), 0);
  EXPECT_TRUE(sim_->wait_for_subscribers(1));
  sim_->phase("None");
  const std::size_t seen = run->sink().size();
  ASSERT_GE(run->sink().wait_for_message("Waiting...", seen), 0);
  run->stop();
  expect_last_request_is_the_cancel();
}

TEST_F(RunWithEvents, AStreamThatRefusesTheUpgradeLeavesPollingWorking) {
  auto run = start(instant_config(), [](const std::string& root, lcu::EventSource::Listener l) {
    return std::make_unique<WrongTokenStream>(root, std::move(l));
  });
  sim_->put_session(pick_turn(true));
  ASSERT_GE(run->sink().wait_for_message("Pick lock result: true"), 0);
  EXPECT_EQ(sim_->events_state()["subscribers"], 0);
  run->stop();
  expect_last_request_is_the_cancel();
}

TEST_F(RunWithEvents, StopDuringAWakeUpSendsNothingAfterTheStop) {
  auto run = start(instant_config());
  ASSERT_TRUE(sim_->wait_for_subscribers(1));
  sim_->put_session(pick_turn(false));  // a teammate's turn: the run cycles and waits
  ASSERT_GE(run->sink().wait_for_message("No ban action found (waiting...)"), 0);
  std::atomic<bool> flooding = true;
  std::jthread flood([&] {
    while (flooding) {
      sim_->publish_event(
          {{"uri", lcu::paths::kGameflowPhase}, {"data", "ChampSelect"}, {"repeat", 20}});
    }
  });
  std::this_thread::sleep_for(50ms);
  run->stop();
  sim_->put_session(pick_turn(true));  // after the stop: no lock may follow
  std::this_thread::sleep_for(100ms);
  flooding = false;
  flood.join();
  EXPECT_EQ(run->sink().statuses().back().message, "Stopped.");
  expect_last_request_is_the_cancel();
}

}  // namespace
}  // namespace brisvane::engine
