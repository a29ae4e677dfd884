#include "engine/champ_select.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "action_json.hpp"
#include "fake_champ_select_client.hpp"
#include "recording_sink.hpp"

namespace brisvane::engine {
namespace {

using testing::action;
using testing::FakeChampSelectClient;
using testing::Patch;
using testing::RecordingSink;

// Malformed text throws here, so a typo in one of the literals ends the test with a parse error
// instead of passing as an empty session.
Json parse(const char* text) {
  return Json::parse(text);
}

}  // namespace

// GoogleTest finds this printer by argument-dependent lookup, which does not search an unnamed
// namespace. That is why the unnamed namespace is closed before it and opened again after it.
void PrintTo(const FoundAction& a, std::ostream* os) {
  *os << "{id=" << a.id << " in_progress=" << a.in_progress << "}";
}

namespace {

// The cases fix an order of precedence: an open action of the player's own cell, then an ally
// action whose actor is the player's index in `myTeam`, then the one ally action in progress. In
// the red side case cell 7 stands at index 2 of {5, 6, 7}, so the ally action with actor 2 is
// taken as the player's.
TEST(FindAction, Rules) {
  struct Case {
    const char* what;
    const char* session;
    std::int64_t cell;
    const char* type;
    // Empty means that no action qualifies. The id alone can't say so, because an action with an
    // unreadable id is still found, with id 0.
    std::optional<FoundAction> expected;
  } cases[] = {
      {"own action, in progress", R"({"actions": [[
         {"id": 4, "actorCellId": 2, "type": "ban", "isInProgress": true}]]})",
       2, "ban", FoundAction{4, true}},
      {"completed own action skipped for the next one", R"({"actions": [
         [{"id": 1, "actorCellId": 2, "type": "ban", "completed": true}],
         [{"id": 7, "actorCellId": 2, "type": "ban", "isInProgress": false}]]})",
       2, "ban", FoundAction{7, false}},
      {"own action of another type only", R"({"actions": [[
         {"id": 1, "actorCellId": 2, "type": "pick", "isInProgress": true}]]})",
       2, "ban", std::nullopt},
      {"position action through myTeam index (red side)", R"({
         "myTeam": [{"cellId": 5}, {"cellId": 6}, {"cellId": 7}],
         "actions": [[{"id": 30, "actorCellId": 2, "type": "pick", "isAllyAction": true}]]})",
       7, "pick", FoundAction{30, false}},
      {"position action must be an ally action", R"({
         "myTeam": [{"cellId": 5}, {"cellId": 6}, {"cellId": 7}],
         "actions": [[{"id": 30, "actorCellId": 2, "type": "pick", "isAllyAction": false}]]})",
       7, "pick", std::nullopt},
      {"later position action replaces an earlier one", R"({
         "myTeam": [{"cellId": 5}, {"cellId": 6}],
         "actions": [[{"id": 31, "actorCellId": 1, "type": "pick", "isAllyAction": true}],
                     [{"id": 32, "actorCellId": 1, "type": "pick", "isAllyAction": true}]]})",
       6, "pick", FoundAction{32, false}},
      {"own action beats an earlier position action", R"({
         "myTeam": [{"cellId": 5}, {"cellId": 6}],
         "actions": [[{"id": 40, "actorCellId": 1, "type": "pick", "isAllyAction": true}],
                     [{"id": 41, "actorCellId": 6, "type": "pick"}]]})",
       6, "pick", FoundAction{41, false}},
      {"position action beats the single active ally action", R"({
         "myTeam": [{"cellId": 5}, {"cellId": 6}],
         "actions": [[{"id": 50, "actorCellId": 8, "type": "ban", "isAllyAction": true,
                       "isInProgress": true},
                      {"id": 51, "actorCellId": 1, "type": "ban", "isAllyAction": true}]]})",
       6, "ban", FoundAction{51, false}},
      {"the single active ally action of a teammate", R"({
         "myTeam": [{"cellId": 0}, {"cellId": 1}],
         "actions": [[{"id": 60, "actorCellId": 3, "type": "ban", "isAllyAction": true,
                       "isInProgress": true},
                      {"id": 61, "actorCellId": 4, "type": "ban", "isAllyAction": true}]]})",
       9, "ban", FoundAction{60, true}},
      {"two active ally actions give none", R"({"actions": [[
         {"id": 70, "actorCellId": 3, "type": "ban", "isAllyAction": true, "isInProgress": true},
         {"id": 71, "actorCellId": 4, "type": "ban", "isAllyAction": true, "isInProgress": true}
         ]]})",
       9, "ban", std::nullopt},
      {"completed ally actions are not counted", R"({"actions": [[
         {"id": 70, "actorCellId": 3, "type": "ban", "isAllyAction": true, "isInProgress": true,
          "completed": true},
         {"id": 71, "actorCellId": 4, "type": "ban", "isAllyAction": true, "isInProgress": true}
         ]]})",
       9, "ban", FoundAction{71, true}},
      {"groups that are not arrays are skipped", R"({"actions": [
         {"id": 1, "actorCellId": 2, "type": "ban"}, "x", 3,
         [{"id": 8, "actorCellId": 2, "type": "ban"}]]})",
       2, "ban", FoundAction{8, false}},
      {"an action id that is not an integer reads 0", R"({"actions": [[
         {"id": "9", "actorCellId": 2, "type": "ban"}]]})",
       2, "ban", FoundAction{0, false}},
      {"actions not an array", R"({"actions": {"0": []}})", 2, "ban", std::nullopt},
      {"session not an object", R"([[{"id": 1, "actorCellId": 2, "type": "ban"}]])", 2, "ban",
       std::nullopt},
  };
  // The whole optional is compared, so a case fails on a wrong id, on a wrong progress flag, and
  // on a result where none was due.
  for (const Case& c : cases) {
    EXPECT_EQ(find_action(parse(c.session), c.cell, c.type), c.expected) << c.what;
  }
}

// Only a completed action with a real champion takes it: 103 and 17 count, while the completed ban
// with champion 0 and the unfinished pick of 35 do not. The string between the groups must be
// passed over without losing the group after it.
TEST(AvailableChampions, CompletedActionsTakeTheirChampion) {
  const Json session = parse(R"({"actions": [
      [{"type": "ban", "completed": true, "championId": 103},
       {"type": "ban", "completed": true, "championId": 0},
       {"type": "pick", "completed": false, "championId": 35}],
      "not a group",
      [{"type": "pick", "completed": true, "championId": 17}]]})");
  // Besides the real champions this holds ids that test the filter: 0 and 1.5 are dropped, while
  // -1 stays in the available list.
  const auto summary = parse(R"([{"id": -1, "name": "None"}, {"id": 0}, {"id": 103},
                                 {"id": 17}, {"id": 35}, {"id": 62}, {"id": 1.5}])")
                           .get<std::vector<Json>>();
  EXPECT_EQ(taken_champions(session), (std::vector<std::int64_t>{103, 17}));
  // Hovered (not completed) champions stay available; ownership is not considered.
  EXPECT_EQ(available_from(session, summary), (std::vector<std::int64_t>{-1, 35, 62}));

  // With either answer missing the list is empty, not full: an unreadable session must not make
  // every champion look free. The two halves are taken away in turn, so each is tested while the
  // other is present.
  FakeChampSelectClient client;
  client.summary_answer = summary;
  client.session_answer = std::nullopt;
  EXPECT_TRUE(available_champions(client).empty());
  client.session_answer = session;
  client.summary_answer = std::nullopt;
  EXPECT_TRUE(available_champions(client).empty());
}

// The order of the choices decides, not the order of the available list: choices 1, 2, 3 against
// {3, 2} give 2. An absent choice is stepped over, so (none, 2, 3) against {1, 3} gives 3.
TEST(FirstAvailable, FirstPresentChoiceThatIsAvailable) {
  using Id = std::optional<std::int64_t>;
  struct Case {
    Id first, second, third;
    std::vector<std::int64_t> available;
    Id expected;
  } cases[] = {
      {1, 2, 3, {1, 2, 3}, 1},
      {1, 2, 3, {3, 2}, 2},
      {std::nullopt, 2, 3, {1, 3}, 3},
      {1, 2, 3, {4}, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, {1}, std::nullopt},
      {1, 2, 3, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_available(c.first, c.second, c.third, c.available), c.expected);
  }
}

// The group number is the index in `actions`, counting entries that are not groups: the string
// takes index 1, so the last group prints as 2. Absent members print their defaults (-1, ?, -99),
// and a flag that is not a boolean, such as "yes", reads as false.
TEST(SessionDump, OneLinePerActionWithDefaults) {
  const Json session = parse(R"({"localPlayerCellId": 3, "actions": [
      [{"id": 1, "type": "ban", "actorCellId": 3, "isInProgress": true, "completed": false,
        "championId": 0}],
      "skipped",
      [{}, {"id": 2, "type": "pick", "actorCellId": 8, "isInProgress": "yes", "completed": true,
            "championId": 157}]]})");
  EXPECT_EQ(session_dump_lines(session),
            (std::vector<std::string>{
                "=== SESSION DUMP === localPlayerCellId=3",
                "  group=0 id=1 type=ban actorCell=3 inProgress=true completed=false champId=0",
                "  group=2 id=-1 type=? actorCell=-99 inProgress=false completed=false champId=0",
                "  group=2 id=2 type=pick actorCell=8 inProgress=false completed=true "
                "champId=157",
                "=== END DUMP ===",
            }));
  // A session that is not an object still gives the opening and closing lines, with -1 as the
  // cell.
  EXPECT_EQ(
      session_dump_lines(parse("null")),
      (std::vector<std::string>{"=== SESSION DUMP === localPlayerCellId=-1", "=== END DUMP ==="}));
}

// A clock whose waits pass at once, so a lock delay takes no real time.
class ManualClock final : public TurnClock {
 public:
  std::int64_t now = 1'800'000'000'000;
  std::int64_t started = now;
  std::function<void()> on_wait = [] {};

 protected:
  std::int64_t do_now_ms() override { return now; }
  bool do_wait(const RunFlag& running, std::chrono::milliseconds duration) override {
    now += duration.count();
    on_wait();
    return running.is_set();
  }
};

// The step over a fake client: the player is cell 1 with ban action 10 and pick action 20.
class ChampSelectStep : public ::testing::Test {
 protected:
  // These ids must match the summary built in the constructor, because availability is worked out
  // from that summary.
  static constexpr std::int64_t kAhri = 103, kTeemo = 17, kJinx = 222, kZed = 238, kShaco = 35;

  ChampSelectStep() {
    client_.summary_answer = parse(R"([{"id": -1, "name": "None"}, {"id": 103, "name": "Ahri"},
        {"id": 17, "name": "Teemo"}, {"id": 222, "name": "Jinx"}, {"id": 238, "name": "Zed"},
        {"id": 35, "name": "Shaco"}])")
                                 .get<std::vector<Json>>();
    // Names and ids are set by hand in the same order, three picks and then two bans; no name is
    // resolved in this fixture. A test that changes a name or an id has to change its counterpart
    // too wherever the step's result depends on both.
    config_.choices = {"Ahri", "Teemo", "Jinx", "Zed", "Shaco", ""};
    resolved_ = {kAhri, kTeemo, kJinx, kZed, kShaco, std::nullopt};
    // The step watches this flag during a lock delay, so it must be set before a pass that is
    // meant to lock.
    running_.set(true);
  }

  // The player's cell 1 is also at index 1 of `myTeam`, so looking up by cell and by position lead
  // to the same actions.
  static Json session(const char* timer_phase, Json groups) {
    return {{"localPlayerCellId", 1},
            {"timer", {{"phase", timer_phase}}},
            {"myTeam", Json::array({{{"cellId", 0}}, {{"cellId", 1}}})},
            {"actions", std::move(groups)}};
  }

  // One pass; answers the statuses it sent and the PATCHes it made.
  std::pair<std::vector<std::string>, std::vector<Patch>> step(const Json& current) {
    const std::size_t statuses_before = sink_.size();
    const std::size_t patches_before = client_.patches.size();
    client_.session_answer = current;
    champ_select_step(client_, config_, resolved_, progress_, current, status_, running_, clock_);
    const auto all = sink_.messages();
    return {{all.begin() + statuses_before, all.end()},
            {client_.patches.begin() + patches_before, client_.patches.end()}};
  }

  static bool has(const std::vector<std::string>& messages, const std::string& text) {
    return std::find(messages.begin(), messages.end(), text) != messages.end();
  }
  // A lock is a PATCH with `completed` true; a hover sends the same action and champion with it
  // false.
  static bool any_lock(const std::vector<Patch>& patches) {
    return std::any_of(patches.begin(), patches.end(), [](const Patch& p) { return p.completed; });
  }

  FakeChampSelectClient client_;
  ManualClock clock_;
  RecordingSink sink_;
  // Built from `sink_`, so it has to stay declared after it.
  StatusReporter status_{sink_};
  RunFlag running_;
  AutomationConfig config_;
  ResolvedChoices resolved_;
  // Kept between calls of `step` in one test. A test that loops over independent cases must reset
  // it, or a lock from one case would silence the next.
  ChampSelectProgress progress_;
};

TEST_F(ChampSelectStep, PacedBanThenPickAcrossCycles) {
  ASSERT_TRUE(config_.paced());
  // Planning: the ban group already shows in progress, as the real client sometimes does.
  const Json planning = session(
      "PLANNING",
      {{action(10, 1, "ban", true), action(11, 6, "ban", true)}, {action(20, 1, "pick", false)}});
  auto [messages, patches] = step(planning);
  EXPECT_EQ(messages.front(), "=== SESSION DUMP === localPlayerCellId=1");
  EXPECT_TRUE(has(messages, "Pre-hovering pick Ahri action_id=20 ok=true"));
  EXPECT_TRUE(has(messages, "Hovering ban Zed action_id=10 ok=true"));
  EXPECT_EQ(messages.back(), "Waiting for BAN_PICK phase (now: PLANNING)...");
  EXPECT_EQ(patches, (std::vector<Patch>{{20, kAhri, false}, {10, kZed, false}}));

  // Same session again: no dump, no second hover.
  std::tie(messages, patches) = step(planning);
  EXPECT_EQ(messages, (std::vector<std::string>{"Waiting for BAN_PICK phase (now: PLANNING)..."}));
  EXPECT_TRUE(patches.empty());

  // The player's ban turn.
  std::tie(messages, patches) =
      step(session("BAN_PICK", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", false)}}));
  EXPECT_EQ(messages,
            (std::vector<std::string>{"Locking ban Zed cid=238 action_id=10",
                                      "Ban lock result: true", "Ban done — re-hovering pick..."}));
  EXPECT_EQ(patches, (std::vector<Patch>{{10, kZed, true}}));
  EXPECT_TRUE(progress_.ban_locked);
  EXPECT_EQ(progress_.hovered_pick_action, -1);

  // Ban done, pick not yet the player's turn: hovered again, once.
  const Json waiting_pick = session(
      "BAN_PICK", {{action(10, 1, "ban", false, true, kZed)}, {action(20, 1, "pick", false)}});
  std::tie(messages, patches) = step(waiting_pick);
  EXPECT_EQ(messages, (std::vector<std::string>{"Pre-hovering pick Ahri action_id=20 ok=true"}));
  std::tie(messages, patches) = step(waiting_pick);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(patches.empty());

  // The pick turn.
  const Json pick_turn = session(
      "BAN_PICK", {{action(10, 1, "ban", false, true, kZed)}, {action(20, 1, "pick", true)}});
  std::tie(messages, patches) = step(pick_turn);
  EXPECT_EQ(messages, (std::vector<std::string>{"Locking in Ahri cid=103 action_id=20",
                                                "Pick lock result: true", "All done! Good luck!"}));
  EXPECT_EQ(patches, (std::vector<Patch>{{20, kAhri, true}}));

  // The next read shows the lock took.
  std::tie(messages, patches) =
      step(session("BAN_PICK", {{action(10, 1, "ban", false, true, kZed)},
                                {action(20, 1, "pick", false, true, kAhri)}}));
  EXPECT_EQ(messages, (std::vector<std::string>{"All done! Good luck!"}));
  EXPECT_TRUE(patches.empty());

  for (const auto& s : sink_.statuses()) {
    EXPECT_EQ(s.phase, "champselect") << s.message;
    EXPECT_TRUE(s.running);
  }
}

TEST_F(ChampSelectStep, PickFallsBackToBackupAndThird) {
  // With no delay and an empty ban text the run is not paced, so no pre-hover is sent and the lock
  // depends on availability alone.
  config_.choices.ban = "";  // instant mode
  resolved_.ban = std::nullopt;
  using Id = std::optional<std::int64_t>;
  struct Case {
    const char* what;
    std::vector<std::int64_t> taken;
    Id primary;
    // A case with nullptr demands that no message mentions switching at all, which covers both a
    // first choice that is free and a list that is used up.
    const char* switching;  // nullptr: no such status
    Id locked;
  } cases[] = {
      {"primary free", {}, kAhri, nullptr, kAhri},
      {"primary banned", {kAhri}, kAhri, "Ahri unavailable! Switching to Teemo...", kTeemo},
      {"primary and backup taken",
       {kAhri, kTeemo},
       kAhri,
       "Primary choices unavailable! Switching to Jinx...",
       kJinx},
      {"all three taken", {kAhri, kTeemo, kJinx}, kAhri, nullptr, std::nullopt},
      {"primary unresolved: backup without a switching status", {}, std::nullopt, nullptr, kTeemo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the pick locked in the previous case would still be remembered and the step
    // would send nothing.
    progress_.reset();
    resolved_.pick = c.primary;
    Json done = Json::array();
    // Each taken champion becomes a completed ban by cell 7, outside the player's team; Ahri, for
    // one, gives action 193. With nothing taken the group stays an empty array.
    for (std::int64_t id : c.taken) done.push_back(action(90 + id, 7, "ban", false, true, id));
    auto [messages, patches] = step(session("BAN_PICK", {done, {action(20, 1, "pick", true)}}));
    const bool switched = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
      return m.find("Switching") != std::string::npos;
    });
    if (c.switching) {
      EXPECT_TRUE(has(messages, c.switching));
    } else {
      EXPECT_FALSE(switched);
    }
    if (c.locked) {
      EXPECT_EQ(patches.back(), (Patch{20, *c.locked, true}));
      EXPECT_TRUE(progress_.pick_locked);
    } else {
      EXPECT_FALSE(any_lock(patches));
    }
  }
}

TEST_F(ChampSelectStep, InstantModeLocksBeforeTheTurnPacedModeWaitsForIt) {
  const Json not_my_turn = session("BAN_PICK", {{action(20, 1, "pick", false)}});
  for (bool paced : {false, true}) {
    SCOPED_TRACE(paced ? "paced" : "instant");
    progress_.reset();
    // Only the text changes and the resolved ban stays Zed, since pacing is decided from the
    // configured text. The session has no ban action, so the ban itself can't affect the outcome.
    config_.choices.ban = paced ? "Zed" : "";
    auto [messages, patches] = step(not_my_turn);
    // The same session with the pick not yet in progress gives a lock in instant mode and none in
    // paced mode.
    EXPECT_EQ(any_lock(patches), !paced);
  }
}

TEST_F(ChampSelectStep, OneStepUsesItsSessionOneSummaryAndCountsItsOwnBanAsTaken) {
  // The pick's first choice is the champion this very step bans.
  resolved_.pick = kZed;
  // The name is changed along with the id, because the switching status asserted below must say
  // Zed.
  config_.choices.pick = "Zed";
  const Json both_turns =
      session("BAN_PICK", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", true)}});
  auto [messages, patches] = step(both_turns);
  // Paced: the pick is pre-hovered first, before this step's ban takes Zed.
  EXPECT_EQ(patches,
            (std::vector<Patch>{
                {20, kZed, false}, {10, kZed, false}, {10, kZed, true}, {20, kTeemo, true}}));
  EXPECT_TRUE(has(messages, "Zed unavailable! Switching to Teemo..."));
  // The step works from the session it was handed and shares one summary between its decisions, so
  // a pass costs no session request and a single summary request.
  EXPECT_EQ(client_.session_requests, 0);
  EXPECT_EQ(client_.summary_requests, 1);
}

TEST_F(ChampSelectStep, AChampionRefusedTwiceGivesWayToTheBackup) {
  client_.accept([](const Patch& p) {
    return !p.completed || p.champion_id == kShaco || p.champion_id == kTeemo;
  });
  const Json turn =
      session("BAN_PICK", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", true)}});
  // Two cycles refuse Zed and Ahri; each refusal has the lists read again.
  for (int cycle = 0; cycle < 2; ++cycle) {
    auto [messages, patches] = step(turn);
    EXPECT_TRUE(has(messages, "Ban lock result: false"));
    EXPECT_TRUE(has(messages, "Pick lock result: false"));
    EXPECT_EQ(patches.back(), (Patch{20, kAhri, true}));
  }
  const int lists_before = client_.list_requests;
  auto [messages, patches] = step(turn);
  EXPECT_EQ(client_.list_requests, lists_before + 2);
  EXPECT_TRUE(has(messages, "Hovering ban Shaco action_id=10 ok=true"));
  EXPECT_TRUE(has(messages, "Ahri unavailable! Switching to Teemo..."));
  EXPECT_EQ(patches,
            (std::vector<Patch>{
                {20, kTeemo, false}, {10, kShaco, false}, {10, kShaco, true}, {20, kTeemo, true}}));
  EXPECT_TRUE(progress_.ban_locked);
  EXPECT_TRUE(progress_.pick_locked);
}

TEST_F(ChampSelectStep, ARefusalCountsOnlyWhileTheActionStaysOpen) {
  config_.choices.ban = "";  // instant mode
  resolved_.ban = std::nullopt;
  struct Case {
    const char* what;
    PatchAnswer first;
    bool completed_after;  // the next read shows the action completed with Ahri
    bool pick_done;
    int ahri_refusals;
  } cases[] = {
      {"refused while open", PatchAnswer::refused, false, false, 1},
      {"refused re-lock of an action that took", PatchAnswer::refused, true, true, 0},
      {"no answer, yet it took", PatchAnswer::failed, true, true, 0},
      {"no answer and still open", PatchAnswer::failed, false, false, 0},
  };
  // Instant mode locks before the turn too; the client refuses those for the turn, not for the
  // champion, and the lists are not read again for them.
  for (int cycle = 0; cycle < 3; ++cycle) {
    client_.answer = [](const Patch&) { return PatchAnswer::refused; };
    auto [messages, patches] = step(session("BAN_PICK", {{action(20, 1, "pick", false)}}));
    EXPECT_EQ(patches.back(), (Patch{20, kAhri, true}));
  }
  EXPECT_EQ(progress_.pick_refusals[kAhri], 0);
  EXPECT_EQ(client_.list_requests, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    progress_.reset();
    client_.answer = [&](const Patch&) { return c.first; };
    step(session("BAN_PICK", {{action(20, 1, "pick", true)}}));
    client_.answer = [](const Patch&) { return PatchAnswer::refused; };
    step(session("BAN_PICK", {{action(20, 1, "pick", !c.completed_after, c.completed_after,
                                      c.completed_after ? kAhri : 0)}}));
    EXPECT_EQ(progress_.pick_locked, c.pick_done);
    EXPECT_EQ(progress_.pick_refusals[kAhri], c.ahri_refusals);
  }
}

TEST_F(ChampSelectStep, TheClientsListsDecideWhatMayBePickedAndBanned) {
  struct Case {
    const char* what;
    std::optional<Json> pickable, bannable;
    std::int64_t locked_pick, locked_ban;
  } cases[] = {
      {"Ahri and Zed left out", Json::array({17, 222}), Json::array({35, 103}), kTeemo, kShaco},
      {"no answer: every champion", std::nullopt, std::nullopt, kAhri, kZed},
      {"an error object: no list", Json{{"httpStatus", 404}}, Json{{"message", "x"}}, kAhri, kZed},
      {"not all integers: no list", Json::array({17, "103"}), Json::array({1.5}), kAhri, kZed},
      {"empty: no list", Json::array(), Json::array(), kAhri, kZed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    progress_.reset();
    client_.pickable_answer = c.pickable;
    client_.bannable_answer = c.bannable;
    auto [messages, patches] =
        step(session("BAN_PICK", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", true)}}));
    // The paced pre-hover checks the list too.
    EXPECT_EQ(patches.front(), (Patch{20, c.locked_pick, false}));
    EXPECT_TRUE(std::find(patches.begin(), patches.end(), Patch{10, c.locked_ban, true}) !=
                patches.end());
    EXPECT_EQ(patches.back(), (Patch{20, c.locked_pick, true}));
  }
}

TEST_F(ChampSelectStep, ALockAnsweredWithSuccessMustShowInTheNextRead) {
  config_.choices.ban = "";
  resolved_.ban = std::nullopt;
  step(session("BAN_PICK", {{action(20, 1, "pick", true)}}));
  ASSERT_TRUE(progress_.pick_locked);
  // The client said yes, yet the action is still open: not done, locked again.
  auto [messages, patches] = step(session("BAN_PICK", {{action(20, 1, "pick", true)}}));
  EXPECT_EQ(messages.front(), "The pick did not lock in — trying again...");
  EXPECT_EQ(patches, (std::vector<Patch>{{20, kAhri, true}}));
  std::tie(messages, patches) =
      step(session("BAN_PICK", {{action(20, 1, "pick", false, true, kAhri)}}));
  EXPECT_TRUE(patches.empty());
  EXPECT_TRUE(progress_.pick_locked);
}

TEST_F(ChampSelectStep, ThePlayersOwnChoiceIsLeftAlone) {
  // A teammate's open pick the engine could otherwise fall back to.
  const Json teammate = action(30, 0, "pick", true);
  struct Case {
    const char* what;
    Json first_read;  // the own pick action as first read
    Json later_read;
    bool by_hand;
  } cases[] = {
      {"hovered another champion by hand", action(20, 1, "pick", false),
       action(20, 1, "pick", true, false, kJinx), true},
      {"locked by hand", action(20, 1, "pick", false), action(20, 1, "pick", false, true, kJinx),
       true},
      {"locked by hand before the first read", action(20, 1, "pick", false, true, kJinx),
       action(20, 1, "pick", false, true, kJinx), true},
      {"the intent carried in from planning", action(20, 1, "pick", false, false, kJinx),
       action(20, 1, "pick", true, false, kJinx), false},
      {"the engine's own pre-hover", action(20, 1, "pick", false),
       action(20, 1, "pick", true, false, kAhri), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    progress_.reset();
    const auto first =
        step(session("PLANNING", {{action(10, 1, "ban", true)}, {c.first_read, teammate}}));
    progress_.ban_locked = true;
    auto [messages, patches] = step(session("BAN_PICK", {{c.later_read, teammate}}));
    const std::string yours = "You chose Jinx yourself — leaving your pick to you.";
    const bool said = has(first.first, yours) || has(messages, yours);
    EXPECT_EQ(said, c.by_hand);
    if (c.by_hand) {
      EXPECT_TRUE(patches.empty());
      EXPECT_TRUE(progress_.pick_locked);
      // Said once; nothing is sent for any action afterwards, a teammate's neither.
      std::tie(messages, patches) = step(session("BAN_PICK", {{c.later_read, teammate}}));
      EXPECT_FALSE(has(messages, "You chose Jinx yourself — leaving your pick to you."));
      EXPECT_TRUE(patches.empty());
    } else if (c.later_read["isInProgress"] == true) {
      EXPECT_EQ(patches.back(), (Patch{20, kAhri, true}));
    }
  }
}

TEST_F(ChampSelectStep, AStaleReadAndAChangedPlanAreStillTheEnginesOwn) {
  step(session("PLANNING", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", false)}}));
  // A plan change from the page: the engine hovers Jinx over its own Ahri.
  resolved_.pick = kJinx;
  config_.choices.pick = "Jinx";
  progress_.hovered_pick_action = -1;
  auto [messages, patches] = step(session(
      "PLANNING", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", false, false, kAhri)}}));
  EXPECT_EQ(patches.front(), (Patch{20, kJinx, false}));
  // A read from before that hover still shows Ahri: no change by hand.
  std::tie(messages, patches) = step(session(
      "PLANNING", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", false, false, kAhri)}}));
  EXPECT_FALSE(progress_.pick_left_to_player);
  EXPECT_FALSE(progress_.pick_locked);
}

TEST_F(ChampSelectStep, WhyNothingIsChosenIsSaidOncePerReason) {
  config_.choices.ban = "";
  resolved_.ban = std::nullopt;
  client_.pickable_answer = Json::array({35});
  const std::string taken = "Every pick choice is already banned or picked — nothing to lock.";
  const std::string not_open =
      "No pick choice is open to this account (not owned, or refused by the client) — nothing to "
      "lock.";
  const std::string no_action = "No open pick action of yours — nothing to lock.";
  const Json all_banned = Json::array({action(91, 7, "ban", false, true, kAhri),
                                       action(92, 7, "ban", false, true, kTeemo),
                                       action(93, 7, "ban", false, true, kJinx)});
  const Json one_banned = Json::array({action(91, 7, "ban", false, true, kAhri)});
  std::vector<std::string> said;
  for (const Json& turn : {session("BAN_PICK", {all_banned, {action(20, 1, "pick", true)}}),
                           session("BAN_PICK", {all_banned, {action(20, 1, "pick", true)}}),
                           session("BAN_PICK", {one_banned, {action(20, 1, "pick", true)}}),
                           session("BAN_PICK", {one_banned, {action(20, 1, "pick", true)}}),
                           session("BAN_PICK", {one_banned}), session("BAN_PICK", {one_banned})}) {
    auto [messages, patches] = step(turn);
    EXPECT_TRUE(patches.empty());
    for (const auto& m : messages) {
      if (m.find("nothing to") != std::string::npos) said.push_back(m);
    }
  }
  EXPECT_EQ(said, (std::vector<std::string>{taken, not_open, no_action}));
  for (const auto& m : said) {
    EXPECT_EQ(m.find("not found"), std::string::npos);
    EXPECT_EQ(m.find("result: false"), std::string::npos);
  }
}

TEST_F(ChampSelectStep, TheLockDelayNeverOutlastsTheTurn) {
  config_.auto_lock_delay_s = 10;
  progress_.ban_locked = true;
  progress_.hovered_pick_action = 20;
  progress_.hovered_pick_champion = kAhri;
  struct Case {
    const char* what;
    std::int64_t snapshot_age_ms;  // how long ago the client took its timer snapshot
    std::int64_t time_left_ms;     // adjustedTimeLeftInPhase
    std::optional<std::int64_t> lock_after_ms;
    const char* cut;  // the status, or nullptr
  } cases[] = {
      {"turn longer than the delay", 0, 30'000, 10'000, nullptr},
      {"turn shorter than the delay", 0, 5'000, 3'000,
       "Lock delay cut short: 2s left in your turn."},
      {"an old snapshot: less time left", 2'000, 5'000, 1'000,
       "Lock delay cut short: 2s left in your turn."},
      {"a snapshot from the future: never more than its time left", -60'000, 5'000, 3'000,
       "Lock delay cut short: 2s left in your turn."},
      {"under the margin left: at once", 0, 1'500, 0,
       "Lock delay cut short: 1s left in your turn."},
      {"the turn is over: nothing sent", 6'000, 5'000, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    progress_.pick_locked = false;
    progress_.pending_pick.reset();
    const std::int64_t start = clock_.now;
    Json turn = session("BAN_PICK", {{action(20, 1, "pick", true)}});
    turn["timer"]["adjustedTimeLeftInPhase"] = c.time_left_ms;
    turn["timer"]["internalNowInEpochMs"] = start - c.snapshot_age_ms;
    std::optional<std::int64_t> locked_at;
    client_.answer = [&](const Patch& p) {
      if (p.completed) locked_at = clock_.now - start;
      return PatchAnswer::accepted;
    };
    auto [messages, patches] = step(turn);
    EXPECT_EQ(locked_at, c.lock_after_ms);
    EXPECT_EQ(c.cut != nullptr, c.cut != nullptr && has(messages, c.cut));
    if (!c.cut) {
      EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.starts_with("Lock delay cut short");
      }));
    }
  }
}

TEST_F(ChampSelectStep, TheLockDelayEndsWhenTheActionCloses) {
  config_.auto_lock_delay_s = 10;
  progress_.ban_locked = true;
  progress_.hovered_pick_action = 20;
  progress_.hovered_pick_champion = kAhri;
  const Json turn = session("BAN_PICK", {{action(20, 1, "pick", true)}});
  clock_.on_wait = [&] {
    if (clock_.now - clock_.started >= 4'000) {
      client_.session_answer = session("BAN_PICK", {{action(20, 1, "pick", false, true, kJinx)}});
    }
  };
  clock_.started = clock_.now;
  client_.session_answer = turn;
  champ_select_step(client_, config_, resolved_, progress_, turn, status_, running_, clock_);
  EXPECT_FALSE(any_lock(client_.patches));
  EXPECT_LT(clock_.now - clock_.started, 5'000);
}

TEST_F(ChampSelectStep, FailedPreHoverIsRetriedAndTheDumpRepeatsUntilSomethingSticks) {
  client_.accept([](const Patch&) { return false; });
  const Json planning = session("PLANNING", {{action(20, 1, "pick", false)}});
  for (int cycle = 0; cycle < 2; ++cycle) {
    auto [messages, patches] = step(planning);
    EXPECT_EQ(messages.front(), "=== SESSION DUMP === localPlayerCellId=1");
    EXPECT_TRUE(has(messages, "Pre-hovering pick Ahri action_id=20 ok=false"));
    EXPECT_TRUE(has(messages, "No ban action found (waiting...)"));
  }
}

TEST_F(ChampSelectStep, WithoutBanNamesTheBanIsNeverLockedAndNeverAllDone) {
  // Clearing the main ban text also turns on instant mode, so this test covers a missing ban and
  // an early pick lock together.
  config_.choices.ban = config_.choices.ban_backup = "";
  resolved_.ban = resolved_.ban_backup = std::nullopt;
  auto [messages, patches] =
      step(session("PLANNING", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", true)}}));
  EXPECT_TRUE(has(messages, "Waiting for BAN_PICK phase (now: PLANNING)..."));
  EXPECT_TRUE(has(messages, "Pick lock result: true"));  // instant mode locks at once
  // The pick is locked and the open ban has no champion to use, so the pass is silent: "All done!"
  // needs the ban locked as well.
  std::tie(messages, patches) = step(session(
      "BAN_PICK", {{action(10, 1, "ban", true)}, {action(20, 1, "pick", false, true, kAhri)}}));
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(patches.empty());
  // An empty phase counts as not BAN_PICK and is printed as it is, which leaves nothing between
  // the colon and the bracket.
  std::tie(messages, patches) = step(session("", {{action(10, 1, "ban", true)}}));
  EXPECT_EQ(messages, (std::vector<std::string>{"Waiting for BAN_PICK phase (now: )..."}));
}

TEST_F(ChampSelectStep, StopDuringTheLockDelaySendsNoLock) {
  // The largest delay the start command accepts must neither overflow the wait nor lock early.
  config_.auto_lock_delay_s = UINT64_MAX;
  // With the ban marked as locked the step goes on to the pick, so the wait before the pick lock
  // is the one being interrupted.
  progress_.ban_locked = true;
  const Json turn = session("BAN_PICK", {{action(20, 1, "pick", true)}});
  client_.session_answer = turn;
  // The step blocks the test's own thread, so the stop has to come from another. It waits for the
  // delay status first, which makes sure the flag drops during the wait and not before it. The
  // phase is BAN_PICK, so the other status that begins with "Waiting " can't set it off.
  std::thread stopper([&] {
    sink_.wait_for_prefix("Waiting ");
    running_.set(false);
  });
  champ_select_step(client_, config_, resolved_, progress_, turn, status_, running_);
  // Must come before the fixture goes away, as the thread uses its sink and flag; destroying a
  // thread that is still joinable would also end the program.
  stopper.join();
  // The printed number is 2^64 - 1, so the delay reached the message without wrapping. Being the
  // last message, it also shows that nothing was reported after the stop.
  EXPECT_EQ(sink_.messages().back(), "Waiting 18446744073709551615s before locking Ahri...");
  EXPECT_FALSE(any_lock(client_.patches));
  EXPECT_FALSE(progress_.pick_locked);
}

TEST_F(ChampSelectStep, LockDelayThenLock) {
  config_.auto_lock_delay_s = 1;
  progress_.ban_locked = true;
  progress_.hovered_pick_action = 20;
  progress_.hovered_pick_champion = kAhri;
  auto [messages, patches] = step(session("BAN_PICK", {{action(20, 1, "pick", true)}}));
  EXPECT_EQ(messages, (std::vector<std::string>{"Waiting 1s before locking Ahri...",
                                                "Locking in Ahri cid=103 action_id=20",
                                                "Pick lock result: true", "All done! Good luck!"}));
}

// Either condition is enough by itself: a delay of 1 with no ban is paced, and so is no delay with
// a ban. Only when both are missing is the run instant.
TEST(AutomationConfig, PacedWithALockDelayOrABan) {
  struct Case {
    std::uint64_t delay;
    const char* ban;
    bool paced;
  } cases[] = {{0, "", false}, {1, "", true}, {0, "Zed", true}, {3, "Zed", true}};
  for (const Case& c : cases) {
    AutomationConfig config;
    config.auto_lock_delay_s = c.delay;
    config.choices.ban = c.ban;
    EXPECT_EQ(config.paced(), c.paced) << c.delay << " '" << c.ban << "'";
  }
}

TEST(StatusPayload, MembersInOrderRunningMessagePhase) {
  // Compares the serialised text because the order of the members is part of what is checked;
  // comparing parsed objects could let a reordering through.
  EXPECT_EQ(status_payload(true, "Phase → Lobby", "lobby").dump(),
            R"({"running":true,"message":"Phase → Lobby","phase":"lobby"})");
  RecordingSink sink;
  StatusReporter status(sink);
  // Takes no arguments, so the reporter itself must supply the message, the idle phase and a false
  // running flag, and send them as exactly one status.
  status.stopped();
  ASSERT_EQ(sink.statuses().size(), 1u);
  EXPECT_FALSE(sink.statuses()[0].running);
  EXPECT_EQ(sink.statuses()[0].message, "Stopped.");
  EXPECT_EQ(sink.statuses()[0].phase, "idle");
}

}  // namespace
}  // namespace brisvane::engine
