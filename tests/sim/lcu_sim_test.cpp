// The simulator through its real process: what the program under test relies on it to do.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "support/shared_sim_test.hpp"

namespace brisvane::testsupport {
namespace {

using namespace std::chrono_literals;

// The helpers are static, so the captureless lambdas handed to wait_session can call find_action
// themselves.
class LcuSim : public SharedSimTest {
 protected:
  // Does not check the status: outside champion select this returns the parsed error object, and a
  // body that is not JSON comes back as null. Callers that may run that late have to cope with
  // both.
  static Json session() { return sim().send("GET", "/lol-champ-select/v1/session").json(); }

  // Null when the session has no such action, or is no session at all (a 404 answer once
  // champion select has ended), so a slow test reads a failed expectation, never an abort.
  static Json find_action(const Json& s, const std::string& type, int cell) {
    // The order matters: indexing a const Json by a missing key is undefined, so contains has to
    // come before s["actions"].
    if (!s.is_object() || !s.contains("actions") || !s["actions"].is_array()) return nullptr;
    for (const Json& group : s["actions"]) {
      if (!group.is_array()) continue;
      for (const Json& a : group) {
        // The fallback is -100 rather than -1, because -1 is a real actorCellId, carried by the
        // ten_bans_reveal action.
        if (a.value("type", "") == type && a.value("actorCellId", -100) == cell) return a;
      }
    }
    // Used directly as a temporary, find_action(...)["completed"] on this null gives another null,
    // which compares unequal to true, so a polling predicate simply keeps waiting.
    return nullptr;
  }

  // Polls the session until `pred` holds; the last session read either way.
  template <typename Pred>
  static Json wait_session(Pred pred, std::chrono::milliseconds timeout = 10s) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Json s;
    // The loop body comes first, so the session is read at least once even with a zero timeout.
    do {
      s = session();
      // Hands back the very snapshot the predicate accepted. A fresh read could already show a
      // later turn, and the caller's further checks would then mix two states.
      if (pred(s)) return s;
      std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    // A time-out is not reported here, so callers repeat the awaited condition as an expectation.
    return s;
  }
};

// Checks the error shape as well as the status, since httpStatus in the body has to repeat the
// HTTP status. The fatal assertion needs a void function, and it leaves only this helper: the
// calling test carries on.
void expect_client_error(const SimResponse& r, int status) {
  EXPECT_EQ(r.status, status) << r.body;
  const Json body = r.json();
  ASSERT_TRUE(body.is_object()) << r.body;
  EXPECT_TRUE(body["errorCode"].is_string());
  EXPECT_EQ(body["httpStatus"], status);
  EXPECT_TRUE(body["message"].is_string());
}

// The first and last case differ on the wire: nullopt sends no Authorization header, while an
// empty string sends one with an empty password.
TEST_F(LcuSim, RefusesRequestsWithoutTheSessionToken) {
  struct Case {
    const char* what;
    std::optional<std::string> token;
  } cases[] = {{"no Authorization", std::nullopt}, {"wrong token", "not-the-token"}, {"empty", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The client's own paths and the /sim control paths sit behind the same token, so each case
    // tries one of both.
    expect_client_error(sim().send_as(c.token, "GET", "/lol-gameflow/v1/gameflow-phase"), 401);
    expect_client_error(sim().send_as(c.token, "GET", "/sim/state"), 401);
  }
  const SimResponse ok = sim().send("GET", "/lol-gameflow/v1/gameflow-phase");
  EXPECT_EQ(ok.status, 200);
  // The phase is a bare JSON string, quotes included in the body, so it is compared after parsing.
  EXPECT_EQ(ok.json(), "None");
}

TEST_F(LcuSim, UnknownResourcesAnswerTheClientErrorObject) {
  expect_client_error(sim().send("GET", "/lol-nothing/v1/here"), 404);
  // No champion select under way: the session is a 404 with the same shape.
  const SimResponse r = sim().send("GET", "/lol-champ-select/v1/session");
  expect_client_error(r, 404);
  // Tells a known resource that has nothing to show from an unknown path, where only the general
  // shape is checked.
  EXPECT_EQ(r.json()["errorCode"], "RPC_ERROR");
  expect_client_error(sim().send("GET", "/lol-lobby/v2/lobby"), 404);
}

TEST_F(LcuSim, ServesRealisticChampionSummaryAndSummoner) {
  const Json list = sim().send("GET", "/lol-game-data/assets/v1/champion-summary.json").json();
  ASSERT_TRUE(list.is_array());
  // A lower bound, so the list can grow without breaking the test.
  EXPECT_GE(list.size(), 160u);
  // The first entry is a placeholder, not a champion. Code that walks the list has to expect the
  // id -1.
  EXPECT_EQ(list[0]["id"], -1);
  EXPECT_EQ(list[0]["name"], "None");
  std::map<std::string, int> names;
  for (const Json& c : list) {
    ASSERT_TRUE(c["id"].is_number_integer());
    // Counts how often each name occurs, for the two checks after the loop.
    ++names[c["name"].get<std::string>()];
  }
  EXPECT_EQ(names["Aatrox"], 1);
  // At least one name must occur twice or more, so a name alone is no unique key for an id. Aatrox
  // above is the ordinary case with exactly one entry.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](auto& n) { return n.second > 1; }));

  const Json me = sim().send("GET", "/lol-summoner/v1/current-summoner").json();
  // The display name is empty while gameName is filled, so a reader that relies on displayName
  // alone ends up with no name.
  EXPECT_EQ(me["displayName"], "");
  EXPECT_TRUE(me["gameName"].is_string() && !me["gameName"].get<std::string>().empty());
  EXPECT_TRUE(me["tagLine"].is_string());
  // 36 characters is the usual UUID text: 32 hex digits and 4 hyphens.
  EXPECT_EQ(me["puuid"].get<std::string>().size(), 36u);
  EXPECT_TRUE(me["summonerLevel"].is_number_integer());
  EXPECT_TRUE(me["profileIconId"].is_number_integer());
  // Ids above 2^53 must come through as exact integers.
  EXPECT_GT(me["summonerId"].get<std::int64_t>(), std::int64_t{1} << 53);
}

// A hand-made session, local player in cell 2 of the blue side.
Json rules_session(const std::string& timer_phase) {
  // Builds one action. The local player is on the blue side, so cells 0 to 4 count as allies: cell
  // 1 gives isAllyAction true, cell 7 gives false.
  auto action = [](int id, int cell, const char* type, int champion, bool done, bool active) {
    return Json{{"id", id},
                {"actorCellId", cell},
                {"type", type},
                {"championId", champion},
                {"completed", done},
                {"isInProgress", active},
                {"isAllyAction", cell < 5}};
  };
  // Members are pushed in cell order, so myTeam[2] is the local player.
  Json members = Json::array();
  for (int cell = 0; cell < 5; ++cell)
    members.push_back({{"cellId", cell}, {"championId", 0}, {"assignedPosition", "middle"}});
  // The inner arrays are the turn groups. The first holds the player's open ban next to finished
  // bans of 157 by teammate cell 1 and 238 by enemy cell 7. The second holds finished picks, 266
  // by cell 0 and 103 by cell 7. In the third, cell 3 is picking while the player's own pick,
  // action 12, still waits.
  return Json{
      {"localPlayerCellId", 2},
      {"myTeam", members},
      {"theirTeam", Json::array()},
      {"timer",
       {{"phase", timer_phase}, {"adjustedTimeLeftInPhase", 20000}, {"isInfinite", false}}},
      {"actions",
       Json::array({
           Json::array({action(1, 2, "ban", 0, false, true), action(2, 1, "ban", 157, true, true),
                        action(3, 7, "ban", 238, true, true)}),
           Json::array(
               {action(10, 0, "pick", 266, true, false), action(11, 7, "pick", 103, true, false)}),
           Json::array(
               {action(12, 2, "pick", 0, false, false), action(13, 3, "pick", 0, false, true)}),
       })}};
}

// Each row sends one PATCH against the hand-made session and names the status it must get. The ids
// lead back to that session: 1 is the player's ban, 12 the player's pick, 13 a teammate's pick,
// and 999 does not exist. Champion 55 is used by nobody there, so a refusal with it comes from the
// turn, the owner or the phase and not from the champion.
TEST_F(LcuSim, ActionPatchFollowsTheClientRules) {
  struct Case {
    const char* what;
    const char* timer_phase;
    int action;
    int champion;
    bool completed;
    int status;
  } cases[] = {
      {"teammate's action", "BAN_PICK", 13, 55, false, 500},
      {"lock of own pick before its turn", "BAN_PICK", 12, 55, true, 500},
      {"hover of own pick before its turn", "BAN_PICK", 12, 55, false, 204},
      {"lock of a ban during planning", "PLANNING", 1, 55, true, 500},
      {"ban already banned by own team", "BAN_PICK", 1, 157, true, 500},
      {"ban banned only by the enemy", "BAN_PICK", 1, 238, true, 204},
      {"hover of own ban", "BAN_PICK", 1, 55, false, 204},
      {"pick already picked by own team", "BAN_PICK", 12, 266, false, 500},
      {"pick already picked by the enemy", "BAN_PICK", 12, 103, false, 500},
      {"pick of a banned champion", "BAN_PICK", 12, 157, false, 500},
      {"unknown action", "BAN_PICK", 999, 55, false, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the session in place again for every row, so a change accepted in one row cannot affect
    // the next.
    sim().put_session(rules_session(c.timer_phase));
    const SimResponse r =
        sim().send("PATCH", "/lol-champ-select/v1/session/actions/" + std::to_string(c.action),
                   Json{{"championId", c.champion}, {"completed", c.completed}});
    EXPECT_EQ(r.status, c.status) << r.body;
    // A 204 carries no content, so its body must be empty. The other statuses come with the error
    // object.
    if (c.status == 204) {
      EXPECT_TRUE(r.body.empty());
    } else {
      expect_client_error(r, c.status);
    }
    // A refused change leaves the action as it was; an accepted one is stored.
    const Json a = find_action(session(), c.action == 1 ? "ban" : "pick", c.action == 1 ? 2 : 3);
    if (c.action == 1) {
      // For example, the ban of 238 is accepted, so 238 is stored and completed. The ban of 157 is
      // refused, so the action still reads 0 and not completed. A hover stores 55 but leaves
      // completed false.
      EXPECT_EQ(a["championId"], c.status == 204 ? c.champion : 0);
      EXPECT_EQ(a["completed"], c.status == 204 && c.completed);
    }
  }
}

TEST_F(LcuSim, LockCompletesTheStoredActionAndStaysPut) {
  Json s = rules_session("BAN_PICK");
  // Group 2, entry 0 is action 12, the player's own pick. Unless it is in progress the lock below
  // is refused with 500, as the rules table shows.
  s["actions"][2][0]["isInProgress"] = true;
  sim().put_session(s);
  const std::string path = "/lol-champ-select/v1/session/actions/12";
  // Hovers first and locks second, with the stored action read in between, to show that a hover
  // alone already keeps the champion.
  EXPECT_EQ(sim().send("PATCH", path, Json{{"championId", 55}, {"completed", false}}).status, 204);
  EXPECT_EQ(find_action(session(), "pick", 2)["championId"], 55);
  EXPECT_EQ(sim().send("PATCH", path, Json{{"championId", 55}, {"completed", true}}).status, 204);
  const Json after = session();
  EXPECT_EQ(find_action(after, "pick", 2)["completed"], true);
  // Locking also writes the champion into the player's team entry, so both places have to agree.
  EXPECT_EQ(after["myTeam"][2]["championId"], 55);
  // Manual mode: nothing else moved.
  EXPECT_EQ(find_action(after, "pick", 3)["completed"], false);
  // With every turn left as it was, the flow has to stay in champion select too.
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").json(), "ChampSelect");
  // A completed action cannot be changed again.
  EXPECT_EQ(sim().send("PATCH", path, Json{{"championId", 1}, {"completed", true}}).status, 500);
}

// A five-a-side draft scenario with short delays. The local team gets the side that local_cell
// lies on, so the same builder serves blue and red tests.
Json fast_draft(int local_cell) {
  const bool red = local_cell >= 5;
  const char* positions[] = {"top", "jungle", "middle", "bottom", "utility"};
  Json mine = Json::array(), theirs = Json::array();
  for (int i = 0; i < 5; ++i) {
    // With local_cell 2 the own team gets cells 0 to 4 and the enemy 5 to 9. With local_cell 7 it
    // is the reverse.
    const int my_cell = (red ? 5 : 0) + i, their_cell = (red ? 0 : 5) + i;
    mine.push_back({{"cell", my_cell},
                    {"position", positions[i]},
                    {"ban", 0},
                    {"pick", 0},
                    {"ban_delay_ms", 20},
                    {"pick_delay_ms", 20}});
    // Only the first enemy has fixed choices, a ban of 157 and a pick of 266. That is cell 5
    // against a blue player and cell 0 against a red one; the other entries carry 0.
    theirs.push_back({{"cell", their_cell},
                      {"position", positions[i]},
                      {"ban", i == 0 ? 157 : 0},
                      {"pick", i == 0 ? 266 : 0},
                      {"ban_delay_ms", 10},
                      {"pick_delay_ms", 20}});
  }
  // The ban and pick turns of 5000 ms are far longer than the bots' 10 to 20 ms, so the bots
  // finish early and the player has time to answer. Planning lasts 400 ms so that a lock can be
  // tried, and refused, before the bans open.
  return Json{{"name", "fast draft"},
              {"queue_id", 420},
              {"mode", "draft"},
              {"local_cell", local_cell},
              {"start_phase", "None"},
              {"my_team", mine},
              {"their_team", theirs},
              {"durations_ms",
               {{"ready_check_delay", 50},
                {"ready_check", 10000},
                {"accept_to_champ_select", 30},
                {"planning", 400},
                {"ban_turn", 5000},
                {"ban_reveal", 100},
                {"pick_turn", 5000},
                {"finalization", 100},
                {"game_start", 50},
                {"game", 100}}}};
}

// Follows one game from no lobby to the end-of-game screen and back to the lobby. The steps depend
// on each other: every request is valid only in the phase that the one before it led to, so the
// waits for a phase are fatal assertions.
TEST_F(LcuSim, ScenarioPlaysAWholeGameDrivenByRequests) {
  sim().load_scenario(fast_draft(2));
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").json(), "None");
  EXPECT_EQ(sim().send("POST", "/lol-lobby/v2/lobby", Json{{"queueId", 420}}).status, 200);
  // The queue id sent with the POST has to come back from the lobby, nested under gameConfig.
  EXPECT_EQ(sim().send("GET", "/lol-lobby/v2/lobby").json()["gameConfig"]["queueId"], 420);
  EXPECT_EQ(sim().send("POST", "/lol-lobby/v2/lobby/matchmaking/search", Json::object()).status,
            204);
  // The ready check may already have popped; either way the player is in the queue.
  EXPECT_EQ(
      sim().send("GET", "/lol-lobby/v2/lobby/matchmaking/search").json()["isCurrentlyInQueue"],
      true);
  ASSERT_TRUE(sim().wait_for_phase("ReadyCheck"));
  EXPECT_EQ(sim().send("POST", "/lol-matchmaking/v1/ready-check/accept", Json::object()).status,
            204);
  ASSERT_TRUE(sim().wait_for_phase("ChampSelect"));

  // Planning: the ban group already shows as in progress, but nothing can be locked yet.
  Json s = session();
  EXPECT_EQ(s["timer"]["phase"], "PLANNING");
  EXPECT_EQ(s["timer"]["isInfinite"], false);
  EXPECT_TRUE(s["timer"]["adjustedTimeLeftInPhase"].is_number_integer());
  EXPECT_EQ(s["localPlayerCellId"], 2);
  EXPECT_EQ(s["myTeam"][2]["assignedPosition"], "middle");
  // The simulator chooses the action ids, so the PATCH path is built from the id found in the
  // session.
  const Json own_ban = find_action(s, "ban", 2);
  EXPECT_EQ(own_ban["isInProgress"], true);
  // The reveal is an action of its own that belongs to no player. Comparing its actorCellId with
  // the value searched for proves that it was found, since a missing action would give null.
  EXPECT_EQ(find_action(s, "ten_bans_reveal", -1)["actorCellId"], -1);
  const std::string ban_path =
      "/lol-champ-select/v1/session/actions/" + std::to_string(own_ban["id"].get<int>());
  // isInProgress is true and the champion is free, so the planning phase is what makes this lock
  // fail. The same request gets 204 once the bans are open.
  EXPECT_EQ(sim().send("PATCH", ban_path, Json{{"championId", 238}, {"completed", true}}).status,
            500);

  s = wait_session([](const Json& x) { return x["timer"]["phase"] == "BAN_PICK"; });
  ASSERT_EQ(s["timer"]["phase"], "BAN_PICK");
  // The ban group stays open until the player locks, so the enemy bot's ban is still hidden.
  s = wait_session([](const Json& x) { return find_action(x, "ban", 5)["completed"] == true; });
  ASSERT_EQ(find_action(s, "ban", 5)["completed"], true);
  // The enemy's ban is finished but its champion still reads 0. A reader must not take completed
  // with 0 to mean that no ban was made.
  EXPECT_EQ(find_action(s, "ban", 5)["championId"], 0);
  EXPECT_EQ(find_action(s, "ten_bans_reveal", -1)["isInProgress"], false);
  EXPECT_EQ(sim().send("PATCH", ban_path, Json{{"championId", 238}, {"completed", true}}).status,
            204);
  // After the reveal it shows Yasuo.
  s = wait_session([](const Json& x) { return find_action(x, "pick", 5)["completed"] == true; });
  EXPECT_EQ(find_action(s, "ban", 5)["championId"], 157);
  EXPECT_EQ(find_action(s, "pick", 5)["championId"], 266);

  // Waits for the player's own turn, because a lock sent earlier would get 500.
  s = wait_session([](const Json& x) { return find_action(x, "pick", 2)["isInProgress"] == true; });
  const Json own_pick = find_action(s, "pick", 2);
  ASSERT_EQ(own_pick["isInProgress"], true);
  const std::string pick_path =
      "/lol-champ-select/v1/session/actions/" + std::to_string(own_pick["id"].get<int>());
  // Hovers and then locks the same champion; both requests must be accepted within the turn.
  EXPECT_EQ(sim().send("PATCH", pick_path, Json{{"championId", 103}, {"completed", false}}).status,
            204);
  EXPECT_EQ(sim().send("PATCH", pick_path, Json{{"championId", 103}, {"completed", true}}).status,
            204);

  // The lock was the last request the draft needed. The remaining turns, finalization and the
  // short game run on the scenario's own times.
  ASSERT_TRUE(sim().wait_for_phase("EndOfGame"));
  expect_client_error(sim().send("GET", "/lol-champ-select/v1/session"), 404);
  EXPECT_EQ(sim().send("POST", "/lol-lobby/v2/play-again", Json::object()).status, 204);
  // Playing again leads straight to the lobby, with no wait in between.
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").json(), "Lobby");
}

// One player a side, short turns: what happens when the player lets the timer run out.
Json one_on_one() {
  // Leaves out keys that fast_draft sets, such as name and queue_id, so it also relies on their
  // being optional. Planning is 0, and the ban turn of 50 ms is meant to lapse.
  return Json{{"mode", "draft"},
              {"local_cell", 0},
              {"my_team", Json::array({{{"cell", 0}, {"position", "middle"}}})},
              {"their_team", Json::array({{{"cell", 5}, {"pick", 103}, {"pick_delay_ms", 0}}})},
              {"durations_ms",
               {{"planning", 0},
                {"ban_turn", 50},
                {"ban_reveal", 20},
                // Long enough for the hover to land inside the turn on a loaded machine.
                {"pick_turn", 1500},
                // The lapsed turn's result is read during finalization, so it lasts long
                // enough for a test thread that a loaded machine holds up for a while.
                {"finalization", 3000},
                {"game_start", 20},
                {"game", 20}}}};
}

TEST_F(LcuSim, LapsedTurnLocksTheHoverOrDodges) {
  sim().load_scenario(one_on_one());
  // Jumps into champion select without a lobby, a queue or a ready check.
  sim().phase("ChampSelect");
  Json s = session();
  const int pick = find_action(s, "pick", 0)["id"];
  // A hover made before the turn is locked when the turn runs out; the lapsed ban is skipped.
  EXPECT_EQ(sim()
                .send("PATCH", "/lol-champ-select/v1/session/actions/" + std::to_string(pick),
                      Json{{"championId", 266}, {"completed", false}})
                .status,
            204);
  // No request sets completed, so a finished pick here can only come from the turn running out.
  s = wait_session([](const Json& x) { return find_action(x, "pick", 0)["completed"] == true; });
  EXPECT_EQ(find_action(s, "pick", 0)["championId"], 266);
  // A skipped ban counts as completed with champion 0, the same pair of values that a still hidden
  // enemy ban shows.
  EXPECT_EQ(find_action(s, "ban", 0)["completed"], true);
  EXPECT_EQ(find_action(s, "ban", 0)["championId"], 0);
  EXPECT_TRUE(sim().wait_for_phase("EndOfGame"));

  // Without even a hover the player dodges: champion select ends and the lobby is back.
  sim().phase("ChampSelect");
  // The player sends nothing this time. The ban turn lapses as before, but the pick turn ends with
  // no champion to lock.
  EXPECT_TRUE(sim().wait_for_phase("Lobby"));
  EXPECT_EQ(sim().send("GET", "/lol-champ-select/v1/session").status, 404);
}

TEST_F(LcuSim, OwnedChampionsAreWhatThePlayerMayPickAndAnyChampionMayBeBanned) {
  const std::string pickable = "/lol-champ-select/v1/pickable-champion-ids";
  const std::string bannable = "/lol-champ-select/v1/bannable-champion-ids";
  expect_client_error(sim().send("GET", pickable), 404);
  Json s = rules_session("BAN_PICK");
  s["actions"][2][0]["isInProgress"] = true;
  sim().put_session(s);
  ASSERT_EQ(sim().send("PUT", "/sim/owned", Json{{"champions", {266, 55}}}).status, 204);
  EXPECT_EQ(sim().send("GET", pickable).json(), (Json{55, 266}));
  // Neither list leaves out what others took: Zed (238) is banned, Aatrox (266) picked.
  const Json bans = sim().send("GET", bannable).json();
  ASSERT_TRUE(bans.is_array());
  EXPECT_NE(std::find(bans.begin(), bans.end(), Json(238)), bans.end());
  const std::string path = "/lol-champ-select/v1/session/actions/12";
  expect_client_error(sim().send("PATCH", path, Json{{"championId", 1}, {"completed", true}}), 500);
  EXPECT_EQ(find_action(session(), "pick", 2)["completed"], false);
  ASSERT_EQ(sim().send("PUT", "/sim/owned", Json{{"champions", nullptr}}).status, 204);
  const Json all = sim().send("GET", pickable).json();
  EXPECT_NE(std::find(all.begin(), all.end(), Json(1)), all.end());
  EXPECT_EQ(sim().send("PATCH", path, Json{{"championId", 1}, {"completed", true}}).status, 204);
}

TEST_F(LcuSim, ThePlayerChoosesByHandAndALockMaySayYesWithoutTaking) {
  Json s = rules_session("BAN_PICK");
  s["actions"][2][0]["isInProgress"] = true;
  sim().put_session(s);
  ASSERT_EQ(sim().send("PUT", "/sim/owned", Json{{"champions", {55, 99}}}).status, 204);
  // By hand, under the client's rules: not an unowned champion.
  expect_client_error(sim().send("POST", "/sim/player/choose", Json{{"championId", 1}}), 500);
  EXPECT_EQ(sim().send("POST", "/sim/player/choose", Json{{"championId", 99}}).status, 204);
  Json pick = find_action(session(), "pick", 2);
  EXPECT_EQ(pick["championId"], 99);
  EXPECT_EQ(pick["completed"], false);

  const std::string path = "/lol-champ-select/v1/session/actions/12";
  ASSERT_EQ(sim().send("POST", "/sim/lock-not-taken", Json{{"count", 1}}).status, 204);
  EXPECT_EQ(sim().send("PATCH", path, Json{{"championId", 55}, {"completed", true}}).status, 204);
  pick = find_action(session(), "pick", 2);
  EXPECT_EQ(pick["championId"], 99);
  EXPECT_EQ(pick["completed"], false);

  EXPECT_EQ(sim()
                .send("POST", "/sim/player/choose", Json{{"championId", 55}, {"completed", true}})
                .status,
            204);
  pick = find_action(session(), "pick", 2);
  EXPECT_EQ(pick["championId"], 55);
  EXPECT_EQ(pick["completed"], true);
  expect_client_error(sim().send("POST", "/sim/player/choose", Json{{"championId", 99}}), 404);
}

TEST_F(LcuSim, TheTimerIsASnapshotOnTheSystemClock) {
  Json scenario = one_on_one();
  scenario["durations_ms"]["pick_turn"] = 30000;
  sim().load_scenario(scenario);
  sim().phase("ChampSelect");
  ASSERT_TRUE(wait_session([](const Json& x) {
                return find_action(x, "pick", 0)["isInProgress"] == true;
              }).is_object());
  std::set<std::int64_t> taken_at;
  std::vector<std::int64_t> ends;
  for (int i = 0; i < 5; ++i) {
    const Json timer = session()["timer"];
    const std::int64_t at = timer["internalNowInEpochMs"];
    const std::int64_t left = timer["adjustedTimeLeftInPhase"];
    const std::int64_t wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    EXPECT_LE(at, wall);
    EXPECT_GT(at, wall - 3000);
    taken_at.insert(at);
    ends.push_back(at + left);
    std::this_thread::sleep_for(100ms);
  }
  // Reads within half a second see one snapshot, or two across an update; the end stays put.
  EXPECT_LE(taken_at.size(), 2u);
  const auto [lo, hi] = std::minmax_element(ends.begin(), ends.end());
  EXPECT_LT(*hi - *lo, 100);
}

TEST_F(LcuSim, ALapsedPickTurnDodgesWithAQueuePenalty) {
  Json scenario = one_on_one();
  scenario["hover_locks_at_turn_end"] = false;
  scenario["durations_ms"]["dodge_penalty"] = 60000;
  sim().load_scenario(scenario);
  sim().phase("ChampSelect");
  const Json s = wait_session([](const Json& x) { return find_action(x, "pick", 0).is_object(); });
  const int pick = find_action(s, "pick", 0)["id"];
  EXPECT_EQ(sim()
                .send("PATCH", "/lol-champ-select/v1/session/actions/" + std::to_string(pick),
                      Json{{"championId", 266}, {"completed", false}})
                .status,
            204);
  // A hover is no lock here: the turn lapses and the player dodges.
  EXPECT_TRUE(sim().wait_for_phase("Lobby"));
  const Json state = sim().state();
  ASSERT_TRUE(state["penalty_remaining"].is_number()) << state.dump();
  EXPECT_GT(state["penalty_remaining"].get<double>(), 50.0);
}

// Cell numbers belong to the side, not to the local team: for a red player myTeam starts at cell 5
// and theirTeam holds 0 to 4.
TEST_F(LcuSim, RedSideLocalTeamHoldsCellsFiveToNine) {
  sim().load_scenario(fast_draft(7));
  sim().phase("ChampSelect");
  const Json s = session();
  EXPECT_EQ(s["localPlayerCellId"], 7);
  ASSERT_EQ(s["myTeam"].size(), 5u);
  for (const Json& m : s["myTeam"]) EXPECT_GE(m["cellId"].get<int>(), 5);
  for (const Json& m : s["theirTeam"]) EXPECT_LT(m["cellId"].get<int>(), 5);
  // isAllyAction is relative to the local player, so cell 7 is the ally here and cell 0 the enemy,
  // the opposite of the hand-made blue session.
  EXPECT_EQ(find_action(s, "ban", 7)["isAllyAction"], true);
  EXPECT_EQ(find_action(s, "ban", 0)["isAllyAction"], false);
}

TEST_F(LcuSim, BlindPickHasNoBansAndNoVisibleEnemy) {
  // Starts from the draft scenario and changes the mode, so its ban delays, planning time and
  // positions are still there and have to be ignored.
  Json blind = fast_draft(0);
  blind["mode"] = "blind";
  blind["queue_id"] = 430;
  sim().load_scenario(blind);
  sim().phase("ChampSelect");
  const Json s = session();
  // Champion select opens directly in BAN_PICK although the scenario still gives planning 400 ms.
  EXPECT_EQ(s["timer"]["phase"], "BAN_PICK");
  EXPECT_TRUE(s["theirTeam"].empty());
  // Null means that the session has no ban action for the player at all, not merely an unfinished
  // one.
  EXPECT_TRUE(find_action(s, "ban", 0).is_null());
  EXPECT_EQ(find_action(s, "pick", 0)["isInProgress"], true);
  // The scenario gives this player "top", but blind pick must show no assigned position.
  EXPECT_EQ(s["myTeam"][0]["assignedPosition"], "");
}

TEST_F(LcuSim, DeclineOrLapseOfTheReadyCheckReturnsToMatchmaking) {
  Json scenario = fast_draft(0);
  // Back in the queue, a new ready check would pop after the usual 50 ms and spoil the check for
  // Matchmaking. A minute keeps the queue quiet for the whole test.
  scenario["durations_ms"]["ready_check_delay"] = 60000;
  scenario["durations_ms"]["ready_check"] = 100;
  sim().load_scenario(scenario);
  sim().phase("ReadyCheck");
  EXPECT_EQ(sim().send("POST", "/lol-matchmaking/v1/ready-check/decline", Json::object()).status,
            204);
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").json(), "Matchmaking");
  // This second ready check gets no answer, so its 100 ms run out and it must end in the same
  // phase as a decline.
  sim().phase("ReadyCheck");
  EXPECT_TRUE(sim().wait_for_phase("Matchmaking"));
  // Accepting outside a ready check is refused.
  EXPECT_EQ(sim().send("POST", "/lol-matchmaking/v1/ready-check/accept", Json::object()).status,
            500);
}

TEST_F(LcuSim, ThePlayerAcceptsByHandWhenTheScenarioSaysSo) {
  Json scenario = fast_draft(0);
  scenario["durations_ms"]["ready_check_delay"] = 60000;
  // The check itself lasts a minute, so only the player_accepts time of 100 ms can end it during
  // the test.
  scenario["durations_ms"]["ready_check"] = 60000;
  scenario["durations_ms"]["player_accepts"] = 100;
  sim().load_scenario(scenario);
  sim().phase("ReadyCheck");
  EXPECT_TRUE(sim().wait_for_phase("ChampSelect"));
  // No accept request was needed.
  for (const Json& r : sim().requests())
    EXPECT_NE(r["path"], "/lol-matchmaking/v1/ready-check/accept");
}

TEST_F(LcuSim, AcceptingAgainDoesNotPutChampionSelectOff) {
  Json scenario = fast_draft(0);
  scenario["durations_ms"]["ready_check_delay"] = 60000;
  // The loop below accepts about every 50 ms, well inside these 300 ms. If each accept started the
  // delay again, champion select would never come.
  scenario["durations_ms"]["accept_to_champ_select"] = 300;
  sim().load_scenario(scenario);
  sim().phase("ReadyCheck");
  // An automation that accepts on every cycle, as auto-accept does.
  const auto until = std::chrono::steady_clock::now() + 3s;
  // The loop ends as soon as the phase changes. The 3 s limit makes a phase that never changes
  // fail the expectation below instead of hanging the test.
  while (sim().send("GET", "/lol-gameflow/v1/gameflow-phase").json() == "ReadyCheck" &&
         std::chrono::steady_clock::now() < until) {
    sim().send("POST", "/lol-matchmaking/v1/ready-check/accept", Json::object());
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").json(), "ChampSelect");
}

TEST_F(LcuSim, OverridesAnswerExactlyTheirRequest) {
  sim().put_override("GET", "/lol-game-data/assets/v1/champion-summary.json", 200,
                     Json::array({Json{{"id", 1}, {"name", "Annie"}}}));
  // The lower-case method has to match the upper-case POST sent below, and a null body has to give
  // an empty answer.
  sim().put_override("post", "/lol-lobby/v2/play-again", 204, nullptr);
  // The query is part of the override's key: a=1 is answered, while a=2 and the bare path fall
  // through to the ordinary 404.
  sim().put_override("GET", "/lol-x/v1/y?a=1", 418, Json{{"teapot", true}});

  EXPECT_EQ(sim().send("GET", "/lol-game-data/assets/v1/champion-summary.json").json().size(), 1u);
  const SimResponse empty = sim().send("POST", "/lol-lobby/v2/play-again", Json::object());
  EXPECT_EQ(empty.status, 204);
  EXPECT_TRUE(empty.body.empty());
  EXPECT_EQ(sim().send("GET", "/lol-x/v1/y?a=1").status, 418);
  EXPECT_EQ(sim().send("GET", "/lol-x/v1/y?a=2").status, 404);
  EXPECT_EQ(sim().send("GET", "/lol-x/v1/y").status, 404);

  sim().delete_override("GET", "/lol-x/v1/y?a=1");
  sim().delete_override("GET", "/lol-game-data/assets/v1/champion-summary.json");
  EXPECT_EQ(sim().send("GET", "/lol-x/v1/y?a=1").status, 404);
  // Removing the override brings the built-in list back, which has more entries than the single
  // one put in its place.
  EXPECT_GT(sim().send("GET", "/lol-game-data/assets/v1/champion-summary.json").json().size(), 1u);
}

// The values are path prefix, status, delay in milliseconds, drop and count. A status of 0 leaves
// the answer's status alone.
TEST_F(LcuSim, FaultsHitTheNextMatchingRequestsOnly) {
  sim().faults({"/lol-gameflow", 503, 0, false, 2});
  sim().faults({"/lol-summoner", 0, 0, true, 1});
  sim().faults({"/lol-lobby", 0, 50, false, 1});
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").status, 503);
  // A request outside the prefix must not use up the count, so the gameflow fault still has one
  // hit left after it.
  EXPECT_EQ(sim().send("GET", "/lol-champ-select/v1/session").status, 404);  // other prefix
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").status, 503);
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").status, 200);

  // Status 0 is what the helper reports when the connection ends without an HTTP answer.
  EXPECT_EQ(sim().send("GET", "/lol-summoner/v1/current-summoner").status, 0);  // dropped
  EXPECT_EQ(sim().send("GET", "/lol-summoner/v1/current-summoner").status, 200);
  // A delay alone still gives the normal answer.
  EXPECT_EQ(sim().send("GET", "/lol-lobby/v2/lobby").status, 404);
}

TEST_F(LcuSim, RequestLogRecordsClientRequestsInOrder) {
  sim().send("GET", "/lol-gameflow/v1/gameflow-phase");
  sim().send("POST", "/lol-lobby/v2/lobby", Json{{"queueId", -5}});
  // The doubled slash and the query have to reach the log exactly as sent, so paths must not be
  // tidied on the way.
  sim().send("GET", "/lol-match-history/v1/products/lol//matches?begIndex=0&endIndex=19");
  sim().state();  // control requests are not logged

  const Json log = sim().requests();
  // Fatal, because the checks below index all three entries.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["body"], nullptr);
  EXPECT_EQ(log[1]["method"], "POST");
  // The extra parentheses keep the preprocessor from splitting the braced value at its comma.
  EXPECT_EQ(log[1]["body"], (Json{{"queueId", -5}}));
  EXPECT_TRUE(log[1]["body"]["queueId"].is_number_integer());
  EXPECT_EQ(log[2]["path"], "/lol-match-history/v1/products/lol//matches?begIndex=0&endIndex=19");
  // Less or equal, since two quick requests can fall into the same millisecond.
  EXPECT_LE(log[0]["t_ms"].get<std::int64_t>(), log[1]["t_ms"].get<std::int64_t>());
  EXPECT_LE(log[1]["t_ms"].get<std::int64_t>(), log[2]["t_ms"].get<std::int64_t>());

  sim().clear_requests();
  EXPECT_TRUE(sim().requests().empty());
}

// Leaves something behind in four places first: a scenario, an override, a fault with hits left
// and a logged request. One reset has to clear them all.
TEST_F(LcuSim, ResetReturnsToAFreshManualClient) {
  sim().load_scenario(fast_draft(0));
  sim().put_override("GET", "/lol-gameflow/v1/gameflow-phase", 200, "InProgress");
  sim().faults({"/lol-lobby", 500, 0, false, 5});
  sim().send("GET", "/lol-gameflow/v1/gameflow-phase");
  sim().reset();

  const Json state = sim().state();
  EXPECT_EQ(state["phase"], "None");
  EXPECT_EQ(state["mode"], "manual");
  // With the override still in place this would read InProgress.
  EXPECT_EQ(sim().send("GET", "/lol-gameflow/v1/gameflow-phase").json(), "None");
  EXPECT_EQ(sim().send("GET", "/lol-lobby/v2/lobby").status, 404);  // no fault, no lobby
  // The two are the phase and lobby requests just above; reading the state is a control request
  // and does not count.
  EXPECT_EQ(sim().requests().size(), 2u);  // only what came after the reset
}

TEST_F(LcuSim, MalformedScenariosAreRefused) {
  struct Case {
    const char* what;
    Json change;
  } cases[] = {
      {"unknown mode", {{"mode", "aram"}}},
      {"local cell out of range", {{"local_cell", 10}}},
      {"team cell on the wrong side", {{"my_team", Json::array({{{"cell", 7}}})}}},
      {"repeated cell", {{"their_team", Json::array({{{"cell", 5}}, {{"cell", 5}}})}}},
      {"fractional champion id", {{"their_team", Json::array({{{"cell", 5}, {"ban", 1.5}}})}}},
      {"negative duration", {{"durations_ms", {{"planning", -1}}}}},
      {"zero time scale", {{"time_scale", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json scenario = fast_draft(0);
    // update replaces whole top-level values and does not merge nested ones. The negative-duration
    // case therefore sends durations_ms with planning alone, while the rest of the valid scenario
    // stays, so one change is the cause of each refusal.
    scenario.update(c.change);
    // Goes through send because load_scenario would throw on a 400.
    EXPECT_EQ(sim().send("POST", "/sim/scenario", scenario).status, 400);
  }
  // A refused scenario must not be taken over in part: the simulator is still in manual mode.
  EXPECT_EQ(sim().state()["mode"], "manual");
}

TEST(LcuSimScenarios, ShippedScenariosLoadAndDraft) {
  for (const char* file : {"ranked_draft.json", "ranked_draft_red_side.json", "blind_pick.json",
                           "demo_ranked_draft.json"}) {
    SCOPED_TRACE(file);
    // The scenario file is given on the command line at start, so each file needs a process of its
    // own instead of the shared one.
    LcuSimProcess sim(LcuSimProcess::Launch::plain,
                      std::string(BRISVANE_SCENARIO_DIR) + "/" + file);
    EXPECT_EQ(sim.state()["mode"], "scenario");
    EXPECT_EQ(sim.send("GET", "/lol-gameflow/v1/gameflow-phase").json(), "Lobby");
    sim.phase("ChampSelect");
    const Json s = sim.send("GET", "/lol-champ-select/v1/session").json();
    EXPECT_EQ(s["myTeam"].size(), 5u);
    EXPECT_FALSE(s["actions"].empty());
  }
}

// Tries a plain TCP connection to the loopback address. No TLS or HTTP follows, because only a
// listening socket matters here.
bool accepts_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Restarting changes the shared port and token, so this test starts its own simulator and leaves
// the shared one alone.
TEST(LcuSimRestart, NewPortAndTokenSameCaStateKept) {
  LcuSimProcess sim;
  sim.put_override("GET", "/lol-x/v1/kept", 200, Json{{"kept", true}});
  sim.send("GET", "/lol-gameflow/v1/gameflow-phase");
  // Port, token and CA text are copied before the restart, since the object reports only the
  // current values afterwards.
  const int old_port = sim.port();
  const std::string old_token = sim.token();
  const std::string ca = slurp(sim.state_dir() + "/ca.pem");

  sim.restart();
  EXPECT_NE(sim.port(), old_port);
  EXPECT_NE(sim.token(), old_token);
  // The ready file must be rewritten too, or a reader of the folder would go to the old port.
  EXPECT_EQ(slurp(sim.state_dir() + "/ready"), std::to_string(sim.port()));
  EXPECT_EQ(slurp(sim.state_dir() + "/ca.pem"), ca);
  EXPECT_EQ(sim.state()["port"], sim.port());

  // The fixture still trusts the first CA, so the new leaf chains to it.
  EXPECT_EQ(sim.send("GET", "/lol-x/v1/kept").json(), (Json{{"kept", true}}));
  // The old token is sent to the new port, so the 401 shows that the token itself has been
  // replaced.
  EXPECT_EQ(sim.send_as(old_token, "GET", "/lol-gameflow/v1/gameflow-phase").status, 401);
  const Json log = sim.requests();
  // The log outlives the restart: its first entry is still the phase request sent before it. Only
  // a minimum is checked, so it stays open whether the refused request is logged.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0]["path"], "/lol-gameflow/v1/gameflow-phase");

  // The old port is dead: nothing listens there any more.
  EXPECT_FALSE(accepts_connections(old_port));
}

}  // namespace
}  // namespace brisvane::testsupport
