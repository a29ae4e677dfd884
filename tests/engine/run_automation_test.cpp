// The automation run against the League client simulator.

#include "engine/run_automation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "action_json.hpp"
#include "lcu/lcu_client.hpp"
#include "run_harness.hpp"
#include "support/shared_sim_test.hpp"

namespace brisvane::engine {
namespace {

using testing::instant_config;
using testing::paced_config;
using testing::RecordingSink;
using testing::RunHarness;
using testing::Status;
using testsupport::SimFault;
using util::Json;
using namespace std::chrono_literals;

// The expected status texts below repeat these ids as literal digits, such as cid=103 for Ahri, so
// both must change together.
constexpr std::int64_t kAhri = 103, kTeemo = 17, kJinx = 222, kZed = 238;
constexpr const char* kSearch = "/lol-lobby/v2/lobby/matchmaking/search";
constexpr const char* kAccept = "/lol-matchmaking/v1/ready-check/accept";

using testing::action;

// A champion select the player (cell 2, blue side) is in: ban action 12, pick action 22.
Json session(const char* timer_phase, Json actions) {
  // Fills cells 0 to 4 with championId 0; the caller supplies only the phase and the actions. The
  // actions are a list of groups, each itself a list, so even a single action has to be wrapped
  // twice.
  Json team = Json::array();
  for (int cell = 0; cell < 5; ++cell) {
    team.push_back({{"cellId", cell}, {"championId", 0}, {"assignedPosition", ""}});
  }
  return {{"localPlayerCellId", 2},
          {"myTeam", team},
          {"theirTeam", Json::array()},
          {"actions", std::move(actions)},
          {"timer",
           {{"phase", timer_phase},
            {"adjustedTimeLeftInPhase", 30000},
            {"totalTimeInPhase", 30000},
            {"isInfinite", false}}}};
}

// The first group holds what others have already banned or picked and is empty by default; the
// second holds the player's own pick 22, whose turn it is.
Json pick_turn(Json taken = Json::array()) {
  return session("BAN_PICK", {std::move(taken), {action(22, 2, "pick", true)}});
}

// The tests arrange the simulator, let a run work on its own thread, then check two records: the
// statuses in the run's sink and the requests in the simulator's log. Nothing keeps the threads in
// step, so a test waits for a status or a request before it asserts.
class RunAutomation : public testsupport::SharedSimTest {
 protected:
  // The run is already going when this returns, since the harness starts its thread in the
  // constructor. State that the run must see on its first cycle has to be arranged before the
  // call.
  std::unique_ptr<RunHarness> start(AutomationConfig config) {
    return std::make_unique<RunHarness>(sim_->command_line_source(), sim_->ca_pem(),
                                        std::move(config));
  }

  static std::vector<Json> requests(const char* method, const std::string& path) {
    std::vector<Json> found;
    for (const Json& r : sim_->requests()) {
      if (r["method"] == method && r["path"] == path) found.push_back(r);
    }
    return found;
  }

  // Polls the simulator's log (bounded) until the request has arrived.
  static bool wait_for_request(const char* method, const std::string& path) {
    // A status such as "Match found! Accepting..." can be recorded before the POST it announces
    // reaches the log, so a single look could miss it.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!requests(method, path).empty()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Waits for a status or fails the test with what did arrive.
  static std::size_t expect_status(const RunHarness& run, const std::string& message,
                                   std::size_t from = 0) {
    // The result is the index of the matching status. Passing it back as `from` starts the next
    // search there, which checks the order and keeps an older copy of a repeated message from
    // matching.
    const long at = run.sink().wait_for_message(message, from);
    // ADD_FAILURE marks the test failed but carries on. Returning the sink's size makes later
    // searches start past everything recorded so far.
    if (at < 0) {
      ADD_FAILURE() << "no status \"" << message << "\"; last: "
                    << (run.sink().size() ? run.sink().messages().back() : "(none)");
      return run.sink().size();
    }
    return static_cast<std::size_t>(at);
  }

  // The stop ends with exactly one DELETE of the search as the last request, and "Stopped." as
  // the last status.
  static void expect_clean_stop(RunHarness& run) {
    // Stopping joins the run's thread, so the log and the statuses are complete before they are
    // read.
    run.stop();
    const Json log = sim_->requests();
    const auto deletes = std::count_if(log.begin(), log.end(), [](const Json& r) {
      return r["method"] == "DELETE" && r["path"] == kSearch;
    });
    // The count covers the log since it was last cleared, so a run that had already cancelled the
    // search before the stop would fail here too.
    EXPECT_EQ(deletes, 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back()["method"], "DELETE");
    const auto statuses = run.sink().statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().message, "Stopped.");
    EXPECT_FALSE(statuses.back().running);
    EXPECT_EQ(statuses.back().phase, "idle");
  }
};

TEST_F(RunAutomation, ClientMissingAtStartWaitsAndStopsWithoutARequest) {
  RunHarness run(platform::fixed_command_line_source(std::nullopt), sim_->ca_pem(),
                 instant_config());
  expect_status(run, "Waiting for League client...");
  run.stop();
  const auto statuses = run.sink().statuses();
  ASSERT_GE(statuses.size(), 3u);
  EXPECT_EQ(statuses.front().message, "Connecting to League client...");
  EXPECT_EQ(statuses.front().phase, "connecting");
  // How many waiting statuses arrive depends on timing, so everything between the first and the
  // last is checked; with 3 statuses that is index 1 alone.
  for (std::size_t i = 1; i + 1 < statuses.size(); ++i) {
    EXPECT_EQ(statuses[i].message, "Waiting for League client...");
    EXPECT_EQ(statuses[i].phase, "waiting");
  }
  EXPECT_EQ(statuses.back().message, "Stopped.");
  EXPECT_FALSE(statuses.back().running);
}

TEST_F(RunAutomation, StartsWithResolvedIdsAndWarnsAboutAnUnresolvableBan) {
  AutomationConfig config = instant_config();
  // The bad name comes out as ban=None with a warning, while the lower-case backup still resolves
  // to 238: one failed name does not hold up the others.
  config.choices.ban = "Notachampion";
  config.choices.ban_backup = "zed";
  auto run = start(config);
  expect_status(*run, "Waiting...");
  const auto statuses = run->sink().statuses();
  ASSERT_GE(statuses.size(), 4u);
  EXPECT_EQ(statuses[1].message, "Connected! Resolving champions...");
  EXPECT_EQ(statuses[2].message,
            "IDs — pick=Some(103) backup=Some(17) ban=None ban_backup=Some(238)");
  EXPECT_EQ(statuses[2].phase, "connected");
  EXPECT_EQ(statuses[3].message,
            "WARNING: could not resolve ban champ 'Notachampion' — check spelling");
  EXPECT_EQ(statuses[3].phase, "error");
  // One summary request serves all five names.
  EXPECT_EQ(requests("GET", lcu::paths::kChampionSummary).size(), 1u);
  EXPECT_EQ(run->sink().raw()[0].find(R"("running":true)") != std::string::npos, true);
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, InstantFlowFromLobbyToLockedPick) {
  auto run = start(instant_config());
  expect_status(*run, "Waiting...");
  // The log is cleared before the test's own lobby request: the run may act on the lobby as
  // soon as it exists, and clearing after it could erase the run's move.
  sim_->clear_requests();
  sim_->send("POST", lcu::paths::kLobby, Json{{"queueId", 430}});
  std::size_t at = expect_status(*run, "In lobby — starting queue...");
  EXPECT_EQ(run->sink().statuses()[at - 1].message, "Phase → Lobby");
  EXPECT_EQ(run->sink().statuses()[at - 1].phase, "lobby");
  at = expect_status(*run, "Searching for match...", at);
  // The lobby was not on queue 420: moved first, then the search.
  const auto lobby_posts = requests("POST", lcu::paths::kLobby);
  // The first POST is the test's own, with queue 430; the second is the run's move to 420. The
  // timestamps then show that the search came after the move.
  ASSERT_EQ(lobby_posts.size(), 2u);
  EXPECT_EQ(lobby_posts[0]["body"], (Json{{"queueId", 430}}));
  EXPECT_EQ(lobby_posts[1]["body"], (Json{{"queueId", 420}}));
  ASSERT_EQ(requests("POST", kSearch).size(), 1u);
  EXPECT_GT(requests("POST", kSearch)[0]["t_ms"], lobby_posts[1]["t_ms"]);

  sim_->phase("ReadyCheck");
  at = expect_status(*run, "Match found! Accepting...", at);
  EXPECT_TRUE(wait_for_request("POST", kAccept));

  sim_->put_session(pick_turn());
  at = expect_status(*run, "Phase → ChampSelect", at);
  EXPECT_EQ(run->sink().statuses()[at].phase, "champselect");
  // These three searches all start at the ChampSelect status, so each must follow it, but their
  // order among themselves is not checked.
  expect_status(*run, "LCU client refreshed for champ select", at);
  expect_status(*run, "Locking in Ahri cid=103 action_id=22", at);
  expect_status(*run, "Pick lock result: true", at);
  const auto patches = requests("PATCH", "/lol-champ-select/v1/session/actions/22");
  ASSERT_FALSE(patches.empty());
  EXPECT_EQ(patches.back()["body"], (Json{{"championId", kAhri}, {"completed", true}}));
  expect_clean_stop(*run);
  // One phase-change status per change.
  const auto messages = run->sink().messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Phase → ChampSelect"), 1);
}

TEST_F(RunAutomation, LobbyAlreadyOnTheQueueOnlySearches) {
  sim_->send("POST", lcu::paths::kLobby, Json{{"queueId", 420}});
  // Removes the test's own lobby POST, so that an empty result below means the run sent none. Done
  // after the start, it could erase a request of the run.
  sim_->clear_requests();
  auto run = start(instant_config());
  expect_status(*run, "Searching for match...");
  EXPECT_TRUE(requests("POST", lcu::paths::kLobby).empty());
  EXPECT_EQ(requests("POST", kSearch).size(), 1u);
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, PacedScenarioBansPicksAndFinishes) {
  // Cell 2, the local one, has no scripted ban or pick, so both must come from the run. The turns
  // of 8 s leave it time to act, and the finalization of 60 s keeps champion select open while it
  // finishes.
  sim_->load_scenario(Json::parse(R"({
    "name": "fast draft", "queue_id": 420, "mode": "draft", "local_cell": 2,
    "my_team": [{"cell": 0, "ban": 1, "pick": 1}, {"cell": 1, "ban": 2, "pick": 12},
                {"cell": 2}, {"cell": 3, "ban": 4, "pick": 18}, {"cell": 4, "ban": 5, "pick": 22}],
    "their_team": [{"cell": 5, "ban": 6, "pick": 24}, {"cell": 6, "ban": 7, "pick": 25},
                   {"cell": 7, "ban": 8, "pick": 26}, {"cell": 8, "ban": 9, "pick": 27},
                   {"cell": 9, "ban": 10, "pick": 28}],
    "durations_ms": {"ready_check_delay": 200, "ready_check": 10000,
                     "accept_to_champ_select": 100, "planning": 2500, "ban_turn": 8000,
                     "ban_reveal": 200, "pick_turn": 8000, "finalization": 60000,
                     "game_start": 60000, "game": 60000}
  })"));
  auto run = start(paced_config());
  expect_status(*run, "Ban lock result: true");
  expect_status(*run, "Pick lock result: true");
  expect_status(*run, "All done! Good luck!");
  const auto patches = sim_->requests();
  bool ban_locked = false, pick_locked = false;
  for (const Json& r : patches) {
    // The method is tested first because value() throws on a body that is not an object. The
    // default of false skips a PATCH without the key, so only locks are counted.
    if (r["method"] != "PATCH" || !r["body"].value("completed", false)) continue;
    ban_locked |= r["body"]["championId"] == kZed;
    pick_locked |= r["body"]["championId"] == kAhri;
  }
  EXPECT_TRUE(ban_locked);
  EXPECT_TRUE(pick_locked);
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, BackupThenThirdPickWhenTheFirstChoicesAreTaken) {
  auto run = start(instant_config());
  // Ahri banned by the enemy.
  sim_->put_session(pick_turn({action(16, 7, "ban", false, true, kAhri)}));
  // Ahri is in a finished ban, so the run falls back to Teemo. `at` moves on with the steps, or
  // the second lock further down would match this first "Pick lock result: true".
  std::size_t at = expect_status(*run, "Ahri unavailable! Switching to Teemo...");
  expect_status(*run, "Locking in Teemo cid=17 action_id=22", at);
  at = expect_status(*run, "Pick lock result: true", at);

  // A new champion select: Ahri banned and Teemo picked by a teammate.
  sim_->phase("InProgress");
  at = expect_status(*run, "Game in progress — gl hf!", at);
  // The pick has the same action id, 22, as the one locked in the first champion select, so
  // locking it again shows that the earlier lock was forgotten in between.
  sim_->put_session(pick_turn(
      {action(16, 7, "ban", false, true, kAhri), action(30, 0, "pick", false, true, kTeemo)}));
  at = expect_status(*run, "Primary choices unavailable! Switching to Jinx...", at);
  expect_status(*run, "Locking in Jinx cid=222 action_id=22", at);
  expect_status(*run, "Pick lock result: true", at);
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, LiveChoicesAreHoveredAgainAndKeepTheLocks) {
  auto run = start(paced_config());
  sim_->put_session(
      session("PLANNING", {{action(12, 2, "ban", false)}, {action(22, 2, "pick", false)}}));
  std::size_t at = expect_status(*run, "Pre-hovering pick Ahri action_id=22 ok=true");
  // Starting from the run's own choices changes the pick alone: 103 becomes 222 in the status,
  // while backup 17 and ban 238 stay.
  ChampionChoices changed = paced_config().choices;
  changed.pick = "Jinx";
  run->update_choices(changed);
  at = expect_status(*run,
                     "Live choices updated - pick=Some(222) backup=Some(17) ban=Some(238) "
                     "ban_backup=None",
                     at);
  expect_status(*run, "Pre-hovering pick Jinx action_id=22 ok=true", at);
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, ChangingTheThirdPickAfterTheLockKeepsItLocked) {
  auto run = start(instant_config());
  sim_->put_session(pick_turn());
  std::size_t at = expect_status(*run, "Pick lock result: true");
  ChampionChoices changed = instant_config().choices;
  // The status lists four ids and the third pick is not among them, so its text shows the old
  // values; its arrival is what shows the change was taken in.
  changed.pick_third = "Zed";
  run->update_choices(changed);
  at = expect_status(
      *run, "Live choices updated - pick=Some(103) backup=Some(17) ban=None ban_backup=None", at);
  // Wait a few more cycles: the pick stays locked.
  expect_status(*run, "No ban action found (waiting...)", at + 1);
  run->stop();
  const auto messages = run->sink().messages();
  // Counting starts at the update, which leaves out the lock made before it. The run is stopped
  // first so that the list no longer grows.
  EXPECT_EQ(std::count(messages.begin() + at, messages.end(), "Pick lock result: true"), 0);
}

TEST_F(RunAutomation, SlowAcceptDeclinedWithinTheWaitAcceptsNothing) {
  AutomationConfig config = instant_config();
  config.accept_mode = "slow";
  sim_->send("POST", lcu::paths::kLobby, Json{{"queueId", 420}});
  sim_->send("POST", kSearch);
  auto run = start(config);
  expect_status(*run, "Searching for match...");
  sim_->phase("ReadyCheck");
  const std::size_t at = expect_status(*run, "Match found! Accepting in 9 seconds...");
  ASSERT_EQ(sim_->send("POST", "/lol-matchmaking/v1/ready-check/decline").status, 204);
  // Searching from `at` keeps the same status from before the ready check from matching.
  expect_status(*run, "Searching for match...", at);
  EXPECT_TRUE(requests("POST", kAccept).empty());
  const auto messages = run->sink().messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Accepting match..."), 0);
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, AcceptModeIsCaseSensitive) {
  AutomationConfig config = instant_config();
  // Only the exact "slow" brings the countdown; "Slow" is accepted at once, as the status without
  // the 9 seconds shows.
  config.accept_mode = "Slow";
  sim_->phase("ReadyCheck");
  auto run = start(config);
  expect_status(*run, "Match found! Accepting...");
  EXPECT_TRUE(wait_for_request("POST", kAccept));
  expect_clean_stop(*run);
}

// A stop during any phase, and during each long wait, sends the DELETE and nothing else.
TEST_F(RunAutomation, StopFromEachPhase) {
  // `arrange` prepares the simulator before the run starts, and `config` builds a fresh
  // configuration for each case. The lambdas reach sim_ without a capture because it is static.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<AutomationConfig()> config;
    const char* wait_for;  // the status after which the run is stopped
    bool waiting;          // stopped inside a wait: nothing but the DELETE may follow
  } cases[] = {
      {"idle", [] {}, instant_config, "Waiting...", false},
      {"matchmaking",
       [] {
         sim_->send("POST", lcu::paths::kLobby, Json{{"queueId", 420}});
         sim_->send("POST", kSearch);
       },
       instant_config, "Searching for match...", false},
      {"slow accept", [] { sim_->phase("ReadyCheck"); },
       [] {
         auto c = instant_config();
         c.accept_mode = "slow";
         return c;
       },
       "Match found! Accepting in 9 seconds...", true},
      {"lock delay", [] { sim_->put_session(pick_turn()); },
       [] {
         auto c = instant_config();
         // The 30 s outlast the steps between the status and the stop, so the lock is still
         // pending when the run is stopped.
         c.auto_lock_delay_s = 30;
         return c;
       },
       "Waiting 30s before locking Ahri...", true},
      {"end of game", [] { sim_->phase("EndOfGame"); },
       [] {
         auto c = instant_config();
         c.play_again = true;
         return c;
       },
       "Game over — queuing again...", true},
      {"end of game without play-again", [] { sim_->phase("EndOfGame"); }, instant_config,
       "Game over.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh log: the clean stop counts the DELETEs, so one left by the case
    // before would make it 2.
    sim_->reset();
    c.arrange();
    auto run = start(c.config());
    expect_status(*run, c.wait_for);
    // Inside a wait the run sends nothing, so once cleared the log must end up with the DELETE
    // alone. In the other cases the run goes on polling, and its GETs would be in the log too.
    if (c.waiting) sim_->clear_requests();
    expect_clean_stop(*run);
    if (c.waiting) {
      const Json log = sim_->requests();
      ASSERT_EQ(log.size(), 1u) << log.dump();
      EXPECT_EQ(log[0]["path"], kSearch);
    }
    EXPECT_TRUE(requests("POST", kAccept).empty());
    EXPECT_TRUE(requests("POST", lcu::paths::kPlayAgain).empty());
  }
}

TEST_F(RunAutomation, ReconnectsAfterTheClientRestarts) {
  auto run = start(instant_config());
  // Reaching this status shows that the first connection worked, so what follows tests the
  // recovery and not the first connect.
  expect_status(*run, "Waiting...");
  sim_->restart();
  sim_->clear_requests();
  sim_->phase("ReadyCheck");
  // Only a rebuilt connection can read the new phase.
  expect_status(*run, "Match found! Accepting...");
  EXPECT_TRUE(wait_for_request("POST", kAccept));
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, RetriesThroughServerErrorsAndDroppedConnections) {
  sim_->put_session(pick_turn());
  // Each fault has a limited count, so the failures run out, and the run must still be going by
  // then to reach the lock. Set before the start, they hit its first requests. The 500s are
  // answered errors, the drops lost connections.
  sim_->faults(SimFault{.path_prefix = "/lol-champ-select", .status = 500, .count = 3});
  sim_->faults(SimFault{.path_prefix = "/lol-champ-select", .drop = true, .count = 3});
  sim_->faults(SimFault{.path_prefix = "/lol-gameflow", .drop = true, .count = 2});
  auto run = start(instant_config());
  expect_status(*run, "Pick lock result: true");
  expect_clean_stop(*run);
}

// The account owns Teemo and Jinx only. With the client's list the engine never tries Ahri; with
// the list unreadable the client's refusals, two of them, make it try the backup.
TEST_F(RunAutomation, AChampionTheAccountMayNotPickGivesWayToTheBackup) {
  struct Case {
    const char* what;
    bool list_readable;
    std::size_t ahri_locks;
  } cases[] = {{"the client lists what may be picked", true, 0},
               {"no list: two refusals", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_->reset();
    sim_->send("PUT", "/sim/owned", Json{{"champions", {kTeemo, kJinx}}});
    if (!c.list_readable) {
      sim_->put_override("GET", lcu::paths::kPickableChampionIds, 404,
                         Json{{"httpStatus", 404}, {"message", "No active delegate"}});
    }
    auto run = start(instant_config());
    sim_->put_session(pick_turn());
    const std::size_t at = expect_status(*run, "Ahri unavailable! Switching to Teemo...");
    expect_status(*run, "Pick lock result: true", at);
    std::size_t ahri_locks = 0;
    for (const Json& r : requests("PATCH", "/lol-champ-select/v1/session/actions/22")) {
      if (r["body"] == Json{{"championId", kAhri}, {"completed", true}}) ++ahri_locks;
    }
    EXPECT_EQ(ahri_locks, c.ahri_locks);
    expect_clean_stop(*run);
  }
}

// The pick turn lasts 6 s and the lock delay 10 s; a hover does not save a lapsed turn.
TEST_F(RunAutomation, ALockDelayLongerThanTheTurnLocksBeforeItEnds) {
  sim_->load_scenario(Json::parse(R"({
    "mode": "draft", "local_cell": 0, "start_phase": "Lobby", "hover_locks_at_turn_end": false,
    "my_team": [{"cell": 0}],
    "their_team": [{"cell": 5, "ban": 6, "pick": 24}],
    "durations_ms": {"planning": 0, "ban_turn": 400, "ban_reveal": 100, "pick_turn": 6000,
                     "finalization": 60000, "game_start": 60000, "game": 60000}
  })"));
  sim_->phase("ChampSelect");
  AutomationConfig config = paced_config();
  config.auto_lock_delay_s = 10;
  auto run = start(config);
  const long cut = run->sink().wait_for_prefix("Lock delay cut short: ", 0, 20s);
  ASSERT_GE(cut, 0) << run->sink().messages().back();
  const std::string message = run->sink().messages()[static_cast<std::size_t>(cut)];
  EXPECT_TRUE(message == "Lock delay cut short: 1s left in your turn." ||
              message == "Lock delay cut short: 2s left in your turn.")
      << message;
  expect_status(*run, "Pick lock result: true", static_cast<std::size_t>(cut));
  EXPECT_EQ(sim_->state()["phase"], "ChampSelect");
  EXPECT_TRUE(sim_->state()["penalty_remaining"].is_null());
  expect_clean_stop(*run);
}

// The player hovers Jinx in the client after the engine pre-hovered Ahri. A teammate's pick is
// open too, which the engine must not take instead.
TEST_F(RunAutomation, ThePlayersOwnPickIsLeftToThem) {
  auto run = start(paced_config());
  sim_->put_session(
      session("PLANNING", {{action(12, 2, "ban", false)},
                           {action(22, 2, "pick", false), action(20, 0, "pick", true)}}));
  std::size_t at = expect_status(*run, "Pre-hovering pick Ahri action_id=22 ok=true");
  ASSERT_EQ(sim_->send("POST", "/sim/player/choose", Json{{"championId", kJinx}}).status, 204);
  at = expect_status(*run, "You chose Jinx yourself — leaving your pick to you.", at);
  sim_->clear_requests();
  // Several cycles later nothing more was sent for any pick.
  const std::size_t later =
      expect_status(*run, "Waiting for BAN_PICK phase (now: PLANNING)...", at + 1);
  expect_status(*run, "Waiting for BAN_PICK phase (now: PLANNING)...", later + 1);
  for (const Json& r : sim_->requests()) EXPECT_NE(r["method"], "PATCH") << r.dump();
  const auto messages = run->sink().messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "You chose Jinx yourself — leaving your pick to you."),
            1);
  expect_clean_stop(*run);
}

TEST_F(RunAutomation, ALockThatAnswersSuccessButDoesNotTakeIsTriedAgain) {
  ASSERT_EQ(sim_->send("POST", "/sim/lock-not-taken", Json{{"count", 1}}).status, 204);
  auto run = start(instant_config());
  sim_->put_session(pick_turn());
  const std::size_t at = expect_status(*run, "The pick did not lock in — trying again...");
  expect_status(*run, "Pick lock result: true", at);
  const Json s = sim_->send("GET", lcu::paths::kChampSelectSession).json();
  EXPECT_EQ(s["actions"][1][0]["completed"], true);
  EXPECT_EQ(s["actions"][1][0]["championId"], kAhri);
  expect_clean_stop(*run);
}

}  // namespace
}  // namespace brisvane::engine
