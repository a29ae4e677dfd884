#pragma once

// Champion select: the session document in the client's shape, the rules for a PATCH of an
// action, and the timed draft a scenario plays (bots banning and picking on their own timers).
//
// The session is kept as the JSON document the client would show, with the true champion ids of
// every action. What the player may not see yet (enemy bans before the reveal, enemy hovers) is
// masked when the document is rendered for a GET.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scenario.hpp"

namespace brisvane::lcusim {

using Clock = std::chrono::steady_clock;

struct BotMove {
  std::int64_t action_id = 0;
  std::int64_t champion = 0;
  Clock::time_point due;
};

// The running draft of a scenario. Absent when the session was put in by hand.
struct DraftRun {
  std::string timer_phase;  // PLANNING, BAN_PICK, FINALIZATION
  Clock::time_point phase_started;
  Clock::time_point deadline;
  std::size_t group = 0;  // the open turn group, an index into `actions`, while BAN_PICK
  bool bans_revealed = false;
  std::vector<BotMove> pending;  // bot moves of the open group, not yet made
  // The timer as the client shows it: a snapshot taken at each turn and then every second, so
  // that reads in between return the same `internalNowInEpochMs` and time left.
  Clock::time_point snapshot_taken;
  Clock::time_point snapshot_deadline;
  std::int64_t snapshot_epoch_ms = 0;
  std::int64_t snapshot_left_ms = 0;
  Scenario scenario;
};

struct PatchRefusal {
  int status = 500;
  std::string message;
};

enum class DraftProgress { ongoing, finished, dodged };

// A fresh session for the scenario and the draft that drives it, starting now.
Json build_session(const Scenario& scenario, const Json& summoner, std::int64_t game_id);
DraftRun start_draft(const Scenario& scenario, Json& session, Clock::time_point now);

// Takes a new timer snapshot when the turn changed or the last one is a second old.
void refresh_timer_snapshot(DraftRun& run, Clock::time_point now);

// Moves bots whose time has come and closes turns whose time ran out. `dodged`: the local player
// let a pick turn lapse without even a hover, which ends champion select for everyone.
DraftProgress advance_draft(Json& session, DraftRun& run, Clock::time_point now);

// The document a GET answers: the timer as last snapshot, hidden choices masked.
Json render_session(const Json& session, const DraftRun* run);

// Applies the client's rules to a PATCH of action `action_id` by the local player with `body`
// ({"championId", "completed"}); on success the session is changed. `owned` limits the champions
// the player may pick (absent: all). Works on any session document, scripted or put in by hand.
std::optional<PatchRefusal> patch_action(Json& session, std::int64_t action_id, const Json& body,
                                         const std::optional<std::set<std::int64_t>>& owned);

}  // namespace brisvane::lcusim
