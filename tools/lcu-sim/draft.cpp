#include "draft.hpp"

#include <algorithm>
#include <chrono>

#include "champions.hpp"

namespace brisvane::lcusim {
namespace {

// A missing key and a value of the wrong type both give the fallback, so a session put in by hand
// cannot make the rules throw. Callers use -99 for a missing cell and -1 for a missing local cell,
// so that two absent ids do not match each other.
std::int64_t int_or(const Json& obj, const char* key, std::int64_t fallback) {
  if (!obj.is_object()) return fallback;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return fallback;
  return it->get<std::int64_t>();
}

bool flag(const Json& obj, const char* key) {
  if (!obj.is_object()) return false;
  auto it = obj.find(key);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

std::string text_or(const Json& obj, const char* key) {
  if (!obj.is_object()) return {};
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Visits the actions in group order and cannot be stopped early, so callbacks that want the first
// hit keep a flag of their own.
template <typename F>
void for_each_action(Json& session, F&& f) {
  // The check comes first because operator[] on a mutable object would insert a null "actions".
  if (!session.contains("actions") || !session["actions"].is_array()) return;
  for (Json& group : session["actions"]) {
    if (!group.is_array()) continue;
    for (Json& action : group) f(action);
  }
}

// The pointer leads into the session and dies when the action arrays are replaced or grow. The
// first match wins. Built ids start at 1; asking for 0 would match a row without an id.
Json* find_action(Json& session, std::int64_t id) {
  Json* found = nullptr;
  for_each_action(session, [&](Json& a) {
    if (!found && a.is_object() && int_or(a, "id", 0) == id) found = &a;
  });
  return found;
}

// Null when the team is missing or has no such cell, as with the opponents in a blind session,
// whose list is empty.
Json* find_member(Json& session, const char* team, std::int64_t cell) {
  if (!session.contains(team) || !session[team].is_array()) return nullptr;
  for (Json& m : session[team]) {
    if (int_or(m, "cellId", -99) == cell) return &m;
  }
  return nullptr;
}

// Cells 0-4 are one side and 5 upwards the other: 3 and 7 differ, 5 and 9 agree. A negative cell
// counts with 0-4.
bool same_side(std::int64_t a, std::int64_t b) {
  return (a >= 5) == (b >= 5);
}

// Whether any action in the session is a ban: blind queues have none, drafts always do.
bool is_draft_session(Json& session) {
  bool draft = false;
  for_each_action(session, [&](Json& a) { draft = draft || text_or(a, "type") == "ban"; });
  return draft;
}

// Why `champion` may not be taken by `action` (of cell `actor`), or nothing if it may.
std::optional<std::string> champion_unavailable(Json& session, const Json& action,
                                                std::int64_t champion) {
  const std::int64_t actor = int_or(action, "actorCellId", -99);
  const std::int64_t id = int_or(action, "id", 0);
  const std::string type = text_or(action, "type");
  const bool draft = is_draft_session(session);
  std::optional<std::string> reason;
  for_each_action(session, [&](Json& other) {
    // Only completed actions block a champion; a hover reserves nothing. The action itself is
    // passed over by its id.
    if (reason || int_or(other, "id", 0) == id || !flag(other, "completed")) return;
    if (int_or(other, "championId", 0) != champion) return;
    const std::string other_type = text_or(other, "type");
    // Ally means the side of the acting cell, not of the local player, so the same rules serve
    // bots on both teams.
    const bool ally = same_side(int_or(other, "actorCellId", -99), actor);
    // A ban by either side blocks a pick. A completed pick by the other side blocks it only in a
    // draft: if cell 7 has locked a champion, cell 2 is refused it there but may still take it in
    // a blind session. Bans collide only within one side, so both teams can ban the same champion.
    if (type == "pick" && other_type == "ban") {
      reason = "Champion is banned";
    } else if (type == "pick" && other_type == "pick" && (ally || draft)) {
      reason = ally ? "Champion already picked by your team" : "Champion already picked";
    } else if (type == "ban" && other_type == "ban" && ally) {
      reason = "Champion already banned by your team";
    }
  });
  return reason;
}

// Records a choice in the session: the action and the actor's row in its team.
void set_choice(Json& session, Json& action, std::int64_t champion, bool completed) {
  action["championId"] = champion;
  // Only ever set, never cleared: a later hover cannot reopen an action.
  if (completed) action["completed"] = true;
  // Bans are recorded in the action alone; the team rows show picks.
  if (text_or(action, "type") != "pick") return;
  const std::int64_t cell = int_or(action, "actorCellId", -99);
  const std::int64_t local = int_or(session, "localPlayerCellId", -1);
  const char* team = same_side(cell, local) ? "myTeam" : "theirTeam";
  Json* member = find_member(session, team, cell);
  if (!member) return;
  // A pick made in its turn shows as the member's champion, even while it is only hovered. Before
  // the turn it is only an intent, and the champion field is left as it was.
  if (completed || flag(action, "isInProgress")) {
    (*member)["championId"] = champion;
    (*member)["championPickIntent"] = 0;
  } else {
    (*member)["championPickIntent"] = champion;
  }
}

// Fractions of a millisecond are cut off, and a moment already past gives a negative number.
std::int64_t ms(Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The pointer leads into the scenario and lives no longer than it. Null means that nobody sits in
// that cell.
const MemberPlan* plan_for(const Scenario& s, std::int64_t cell) {
  for (const auto* team : {&s.my_team, &s.their_team}) {
    for (const MemberPlan& m : *team) {
      if (m.cell == cell) return &m;
    }
  }
  return nullptr;
}

// Assigned positions appear only for allies in a draft, and opponents get a row with blank
// identity fields.
Json member_row(const MemberPlan& m, bool ally, bool local, bool draft, const Json& summoner) {
  const std::int64_t cell = m.cell;
  Json row = {
      {"cellId", cell},
      {"assignedPosition", ally && draft ? m.position : ""},
      {"championId", 0},
      {"championPickIntent", 0},
      {"entitledFeatureType", "NONE"},
      {"selectedSkinId", 0},
      {"spell1Id", 4},
      {"spell2Id", cell % 5 == 1 ? 11 : 14},
      {"team", is_red_side(m.cell) ? 2 : 1},
      {"wardSkinId", -1},
      {"nameVisibilityType", ally ? "VISIBLE" : "HIDDEN"},
      {"obfuscatedPuuid", ""},
      {"obfuscatedSummonerId", 0},
  };
  // `summoner` has to be a JSON object here, because value() throws on anything else, unlike
  // int_or().
  if (local) {
    row["gameName"] = summoner.value("gameName", Json(""));
    row["tagLine"] = summoner.value("tagLine", Json(""));
    row["puuid"] = summoner.value("puuid", Json(""));
    row["summonerId"] = int_or(summoner, "summonerId", 0);
  } else if (ally) {
    row["gameName"] = "Bot " + std::to_string(cell);
    row["tagLine"] = "SIM";
    // The one-digit cell completes the last group of the id, so each ally bot gets its own: cell 3
    // ends in 3 and has summoner id 4100000003.
    row["puuid"] = "00000000-0000-4000-8000-00000000000" + std::to_string(cell);
    row["summonerId"] = 4'100'000'000LL + cell;
  } else {
    row["gameName"] = "";
    row["tagLine"] = "";
    row["puuid"] = "";
    row["summonerId"] = 0;
  }
  return row;
}

// Each action starts closed and empty; open_group() is what puts it in progress.
Json action_row(std::int64_t id, std::int64_t actor, const char* type, bool ally, int pick_turn) {
  return Json{{"id", id},
              {"actorCellId", actor},
              {"championId", 0},
              {"completed", false},
              {"isAllyAction", ally},
              {"isInProgress", false},
              {"pickTurn", pick_turn},
              {"type", type}};
}

// Cells of one side in pick order: blue 0-4, red 5-9, with those absent from the scenario left out.
std::vector<std::int64_t> present(const Scenario& s, bool red, int from, int to) {
  std::vector<std::int64_t> cells;
  // Both ends are zero-based and included: red from 2 to 3 gives cells 7 and 8, or only 8 if
  // nobody sits in 7.
  for (int i = from; i <= to; ++i) {
    const int cell = (red ? 5 : 0) + i;
    if (plan_for(s, cell)) cells.push_back(cell);
  }
  return cells;
}

// The first champion nobody has taken for this action, for a bot whose plan fell through.
std::int64_t first_free(Json& session, const Json& action) {
  // The catalogue is ordered by id, so the choice is repeatable: the lowest id that is still
  // allowed. 0 means that none is left.
  for (const Champion& c : playable_champions()) {
    if (!champion_unavailable(session, action, c.id)) return c.id;
  }
  return 0;
}

// The stored session carries the timer phase too, so that the PATCH rules read it the same way
// for a scripted session as for one put in by hand.
void enter_timer_phase(Json& session, DraftRun& run, const char* phase, Clock::time_point now) {
  run.timer_phase = phase;
  run.phase_started = now;
  session["timer"]["phase"] = phase;
}

void open_group(Json& session, DraftRun& run, std::size_t index, Clock::time_point now) {
  // The index must name an existing, non-empty group, since its first action decides the length of
  // the turn.
  run.group = index;
  run.phase_started = now;
  // Moves waiting from an earlier group must not be played in this one.
  run.pending.clear();
  Json& group = session["actions"][index];
  const std::int64_t local = int_or(session, "localPlayerCellId", -1);
  bool reveal = false;
  for (Json& a : group) {
    a["isInProgress"] = true;
    const std::string type = text_or(a, "type");
    reveal = reveal || type == "ten_bans_reveal";
    const std::int64_t actor = int_or(a, "actorCellId", -99);
    // The local player's move comes through patch_action(), and the reveal has no actor, so
    // neither is scheduled.
    if (actor == local || (type != "ban" && type != "pick")) continue;
    const MemberPlan* plan = plan_for(run.scenario, actor);
    // Without a plan no move is scheduled; close_group() settles such an action at the deadline.
    if (!plan) continue;
    const bool ban = type == "ban";
    // The due time counts from the opening of the group. With a ban delay of 2 s, a group opened
    // at 30 s has that ban made at 32 s. A move still waiting when the group closes is dropped.
    run.pending.push_back({int_or(a, "id", 0), ban ? plan->ban : plan->pick,
                           now + (ban ? plan->ban_delay : plan->pick_delay)});
  }
  // All actions of a built group share one type, so the first stands for the group; the reveal is
  // tested before it.
  const Ms turn = reveal                               ? run.scenario.durations.ban_reveal
                  : text_or(group[0], "type") == "ban" ? run.scenario.durations.ban_turn
                                                       : run.scenario.durations.pick_turn;
  run.deadline = now + turn;
  if (reveal) {
    // From here on render_session() stops hiding the opponents' bans.
    run.bans_revealed = true;
    Json mine = Json::array(), theirs = Json::array();
    for_each_action(session, [&](Json& a) {
      if (text_or(a, "type") != "ban" || !flag(a, "completed")) return;
      const std::int64_t champion = int_or(a, "championId", 0);
      // A skipped ban is completed with champion 0 and has nothing to list.
      if (champion == 0) return;
      (same_side(int_or(a, "actorCellId", -99), local) ? mine : theirs).push_back(champion);
    });
    session["bans"]["myTeamBans"] = mine;
    session["bans"]["theirTeamBans"] = theirs;
  }
}

// Makes a bot's move, falling back to a free champion when its plan is taken or banned.
void bot_move(Json& session, Json& action, std::int64_t champion) {
  const bool ban = text_or(action, "type") == "ban";
  // A planned champion that has been taken becomes 0. For a ban that stays, and the ban is
  // completed empty; for a pick the next line looks for a free one.
  if (champion != 0 && champion_unavailable(session, action, champion)) champion = 0;
  if (champion == 0 && !ban) champion = first_free(session, action);
  set_choice(session, action, champion, true);
}

// Ends the open group: what is still open is locked as hovered, a ban without a hover is
// skipped, a bot pick falls back to a free champion. False when the local player's pick lapsed
// without a hover.
bool close_group(Json& session, DraftRun& run) {
  const std::int64_t local = int_or(session, "localPlayerCellId", -1);
  bool dodged = false;
  for (Json& a : session["actions"][run.group]) {
    a["isInProgress"] = false;
    if (flag(a, "completed")) continue;
    const std::string type = text_or(a, "type");
    const std::int64_t hover = int_or(a, "championId", 0);
    const bool hover_usable = hover != 0 && !champion_unavailable(session, a, hover);
    const bool hover_locks = hover_usable && run.scenario.hover_locks_at_turn_end;
    if (type == "pick" && int_or(a, "actorCellId", -99) == local && !hover_locks) {
      dodged = true;
    } else if (type == "pick" || type == "ban") {
      if (hover_usable) {
        set_choice(session, a, hover, true);
      } else {
        bot_move(session, a, 0);
      }
    } else {
      a["completed"] = true;
    }
  }
  run.pending.clear();
  return !dodged;
}

bool group_done(const Json& group) {
  return std::all_of(group.begin(), group.end(),
                     [](const Json& a) { return flag(a, "completed"); });
}

}  // namespace

// Pure construction: no group is in progress and the timer is a placeholder until start_draft()
// sets it. `summoner` fills only the local player's row.
Json build_session(const Scenario& s, const Json& summoner, std::int64_t game_id) {
  const bool draft = s.kind == DraftKind::draft;
  const bool red = is_red_side(s.local_cell);
  Json my_team = Json::array(), their_team = Json::array();
  for (const MemberPlan& m : s.my_team)
    my_team.push_back(member_row(m, true, m.cell == s.local_cell, draft, summoner));
  // In a blind session the opponents' list stays empty.
  if (draft) {
    for (const MemberPlan& m : s.their_team)
      their_team.push_back(member_row(m, false, false, draft, summoner));
  }
  auto by_cell = [](const Json& a, const Json& b) { return a["cellId"] < b["cellId"]; };
  // The scenario may name its members in any order; the rows come out by cell.
  std::sort(my_team.begin(), my_team.end(), by_cell);
  std::sort(their_team.begin(), their_team.end(), by_cell);

  Json actions = Json::array();
  std::int64_t next_id = 1;
  int pick_turn = 1;
  auto ally = [&](std::int64_t cell) { return is_red_side(static_cast<int>(cell)) == red; };
  if (draft) {
    Json bans = Json::array();
    // All bans go into one group, so they run at the same time and end together, followed by a
    // group for the reveal. A scenario without members has neither.
    for (std::int64_t cell = 0; cell < 10; ++cell) {
      if (plan_for(s, cell))
        bans.push_back(action_row(next_id++, cell, "ban", ally(cell), pick_turn));
    }
    if (!bans.empty()) {
      actions.push_back(bans);
      actions.push_back(
          Json::array({action_row(next_id++, -1, "ten_bans_reveal", false, ++pick_turn)}));
    }
    // Snake order: blue 1, red 1-2, blue 2-3, red 3-4, blue 4-5, red 5.
    const std::tuple<bool, int, int> order[] = {{false, 0, 0}, {true, 0, 1},  {false, 1, 2},
                                                {true, 2, 3},  {false, 3, 4}, {true, 4, 4}};
    // With all ten cells filled, the bans take ids 1-10, the reveal 11 and the picks 12-21. The
    // bans have pickTurn 1, the reveal 2 and the six pick groups 3 to 8. The second entry, red
    // from 0 to 1, becomes one group with cells 5 and 6.
    for (auto [side_red, from, to] : order) {
      Json group = Json::array();
      for (std::int64_t cell : present(s, side_red, from, to)) {
        group.push_back(action_row(next_id++, cell, "pick", ally(cell), pick_turn + 1));
      }
      // An empty group is left out and uses up no turn number, because the code that opens groups
      // reads their first action.
      if (!group.empty()) {
        ++pick_turn;
        actions.push_back(group);
      }
    }
  } else {
    // Blind picks all share one group and one turn, and only the player's own team has actions.
    Json group = Json::array();
    for (const MemberPlan& m : s.my_team)
      group.push_back(action_row(next_id++, m.cell, "pick", true, 1));
    actions.push_back(group);
  }

  return Json{
      {"actions", actions},
      {"allowBattleBoost", false},
      {"allowDuplicatePicks", false},
      {"allowLockedEvents", false},
      {"allowRerolling", false},
      {"allowSkinSelection", true},
      {"bans",
       {{"myTeamBans", Json::array()},
        {"theirTeamBans", Json::array()},
        {"numBans", draft ? 10 : 0}}},
      {"benchChampions", Json::array()},
      {"benchEnabled", false},
      {"boostableSkinCount", 1},
      {"chatDetails",
       {{"mucJwtDto", {{"channelClaim", ""}, {"domain", ""}, {"jwt", ""}, {"targetRegion", ""}}},
        {"multiUserChatId", ""},
        {"multiUserChatPassword", ""}}},
      {"counter", 0},
      {"gameId", game_id},
      {"hasSimultaneousBans", draft},
      {"hasSimultaneousPicks", !draft},
      {"isCustomGame", false},
      {"isLegacyChampSelect", false},
      {"isSpectating", false},
      {"localPlayerCellId", s.local_cell},
      {"lockedEventIndex", -1},
      {"myTeam", my_team},
      {"pickOrderSwaps", Json::array()},
      {"positionSwaps", Json::array()},
      {"recoveryCounter", 0},
      {"rerollsRemaining", 0},
      {"skipChampionSelect", false},
      {"theirTeam", their_team},
      {"timer",
       {{"adjustedTimeLeftInPhase", 0},
        {"internalNowInEpochMs", 0},
        {"isInfinite", false},
        {"phase", "PLANNING"},
        {"totalTimeInPhase", 0}}},
      {"trades", Json::array()},
  };
}

void refresh_timer_snapshot(DraftRun& run, Clock::time_point now) {
  constexpr auto kSnapshotEvery = std::chrono::seconds(1);
  if (run.snapshot_deadline == run.deadline && now - run.snapshot_taken < kSnapshotEvery) return;
  run.snapshot_taken = now;
  run.snapshot_deadline = run.deadline;
  // The system clock stands for the client's: the program reads the same one on the same machine.
  run.snapshot_epoch_ms = ms(std::chrono::system_clock::now().time_since_epoch());
  run.snapshot_left_ms = std::max<std::int64_t>(0, ms(run.deadline - now));
}

DraftRun start_draft(const Scenario& s, Json& session, Clock::time_point now) {
  DraftRun run;
  run.scenario = s;
  if (s.durations.planning.count() > 0) {
    enter_timer_phase(session, run, "PLANNING", now);
    run.deadline = now + s.durations.planning;
    // The client already marks the ban group as in progress while everyone plans.
    if (s.kind == DraftKind::draft && text_or(session["actions"][0][0], "type") == "ban") {
      for (Json& a : session["actions"][0]) a["isInProgress"] = true;
    }
  } else {
    enter_timer_phase(session, run, "BAN_PICK", now);
    open_group(session, run, 0, now);
  }
  refresh_timer_snapshot(run, now);
  return run;
}

DraftProgress advance_draft(Json& session, DraftRun& run, Clock::time_point now) {
  // Each pass makes at most one step per kind so that a long stall does not skip validation
  // between turns; the driver calls again within milliseconds.
  refresh_timer_snapshot(run, now);
  if (run.timer_phase == "PLANNING") {
    if (now < run.deadline) return DraftProgress::ongoing;
    enter_timer_phase(session, run, "BAN_PICK", now);
    open_group(session, run, 0, now);
    refresh_timer_snapshot(run, now);
    return DraftProgress::ongoing;
  }
  if (run.timer_phase == "FINALIZATION") {
    return now < run.deadline ? DraftProgress::ongoing : DraftProgress::finished;
  }
  for (auto it = run.pending.begin(); it != run.pending.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    Json* action = find_action(session, it->action_id);
    if (action && !flag(*action, "completed")) bot_move(session, *action, it->champion);
    it = run.pending.erase(it);
  }
  Json& group = session["actions"][run.group];
  const bool reveal = text_or(group[0], "type") == "ten_bans_reveal";
  if (now < run.deadline && (reveal || !group_done(group))) return DraftProgress::ongoing;
  if (!close_group(session, run)) return DraftProgress::dodged;
  if (run.group + 1 < session["actions"].size()) {
    open_group(session, run, run.group + 1, now);
  } else {
    enter_timer_phase(session, run, "FINALIZATION", now);
    run.deadline = now + run.scenario.durations.finalization;
  }
  refresh_timer_snapshot(run, now);
  return DraftProgress::ongoing;
}

Json render_session(const Json& session, const DraftRun* run) {
  Json out = session;
  if (!run) return out;
  out["timer"] = Json{{"adjustedTimeLeftInPhase", run->snapshot_left_ms},
                      {"internalNowInEpochMs", run->snapshot_epoch_ms},
                      {"isInfinite", false},
                      {"phase", run->timer_phase},
                      {"totalTimeInPhase", ms(run->deadline - run->phase_started)}};
  for_each_action(out, [&](Json& a) {
    if (flag(a, "isAllyAction")) return;
    const std::string type = text_or(a, "type");
    const bool hidden_ban = type == "ban" && !run->bans_revealed;
    const bool hidden_hover = type == "pick" && !flag(a, "completed");
    if (hidden_ban || hidden_hover) a["championId"] = 0;
  });
  return out;
}

// nullopt means that the change was made. Each refusal is returned before set_choice(), so a
// refused request leaves the session untouched.
std::optional<PatchRefusal> patch_action(Json& session, std::int64_t action_id, const Json& body,
                                         const std::optional<std::set<std::int64_t>>& owned) {
  if (!body.is_object()) return PatchRefusal{400, "Request body must be a JSON object"};
  Json* action = find_action(session, action_id);
  if (!action) return PatchRefusal{404, "Unable to find action " + std::to_string(action_id)};
  const std::int64_t local = int_or(session, "localPlayerCellId", -1);
  if (int_or(*action, "actorCellId", -99) != local) {
    return PatchRefusal{500, "Unable to process action change: action " +
                                 std::to_string(action_id) +
                                 " does not belong to the local player"};
  }
  if (flag(*action, "completed")) {
    return PatchRefusal{500, "Unable to process action change: action already completed"};
  }
  // Without a championId in the body the present hover is kept, so a body with only "completed":
  // true locks what was hovered before.
  std::int64_t champion = int_or(*action, "championId", 0);
  if (body.contains("championId")) {
    if (!body["championId"].is_number_integer())
      return PatchRefusal{400, "championId must be an integer"};
    champion = body["championId"].get<std::int64_t>();
  }
  // false, or a value that is not a boolean, makes this a plain hover and does not undo anything.
  const bool lock =
      body.contains("completed") && body["completed"].is_boolean() && body["completed"].get<bool>();
  const std::string type = text_or(*action, "type");

  if (lock) {
    // The phase is needed besides isInProgress, because the ban group is already marked as in
    // progress during planning.
    const bool planning = text_or(session.value("timer", Json::object()), "phase") == "PLANNING";
    if (!flag(*action, "isInProgress") || planning) {
      return PatchRefusal{500, "Unable to process action change: action is not in progress"};
    }
    // Only a pick needs a champion; a ban may be locked with 0, which skips it.
    if (type == "pick" && champion == 0) {
      return PatchRefusal{500, "Unable to process action change: no champion selected"};
    }
  }
  // Champion 0 passes by both checks, which lets a hover be cleared.
  if (champion != 0) {
    // Without an `owned` set each champion counts as owned. Bans are not checked against it, as
    // one may ban a champion one does not have.
    if (type == "pick" && owned && !owned->count(champion)) {
      return PatchRefusal{500, "Unable to process action change: champion not owned"};
    }
    if (auto reason = champion_unavailable(session, *action, champion)) {
      return PatchRefusal{500, "Unable to process action change: " + *reason};
    }
  }
  set_choice(session, *action, champion, lock);
  return std::nullopt;
}

}  // namespace brisvane::lcusim
