#pragma once

// The work done inside champion select: finding the player's ban and pick actions, choosing the
// first champion of three that nobody has taken, hovering it and locking it in.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/automation_config.hpp"
#include "engine/champ_select_client.hpp"
#include "engine/champion_resolution.hpp"
#include "engine/run_flag.hpp"
#include "engine/status_reporter.hpp"
#include "engine/turn_clock.hpp"

namespace brisvane::engine {

inline constexpr std::string_view kChampSelectTag = "champselect";

// A lock the engine sent, settled by the next session read: the client's answer alone does not
// say whether it took.
struct LockAttempt {
  std::int64_t action = 0;
  std::int64_t champion = 0;
  PatchAnswer answer = PatchAnswer::failed;
  // Sent on the player's turn (the action in progress, planning over). A lock before the turn is
  // refused for the turn, not for the champion, so only these refusals count.
  bool on_turn = true;

  bool operator==(const LockAttempt&) const = default;
};

// What the engine knows of one of the player's own pick actions, to tell its own choices from
// the player's. 0 is "no champion".
struct OwnPickMemory {
  std::int64_t action = 0;
  std::int64_t first_seen = 0;     // the champion it showed when the engine first read it
  std::int64_t hovered = 0;        // the engine's last successful hover
  std::int64_t before_hover = 0;   // what it showed when the engine made that hover
  std::int64_t lock_champion = 0;  // the engine's last lock of it

  // Whether the action showing `champion` can be the engine's doing (or what the client carried
  // in from planning) rather than the player's hand.
  bool engine_choice(std::int64_t champion) const {
    return champion == first_seen || champion == hovered || champion == before_hover ||
           champion == lock_champion;
  }
  bool operator==(const OwnPickMemory&) const = default;
};

// What the engine has done in the current champion select. -1 is "no action".
struct ChampSelectProgress {
  bool pick_locked = false;  // the pick is done: locked by the engine, or left to the player
  bool ban_locked = false;
  std::int64_t hovered_pick_action = -1;
  std::int64_t hovered_ban_action = -1;
  std::int64_t hovered_pick_champion = 0;
  std::int64_t hovered_ban_champion = 0;

  // The client's lists of what the player may pick and ban, read when champion select begins
  // and again after a refusal; absent: no list.
  bool lists_read = false;
  std::optional<std::vector<std::int64_t>> pickable;
  std::optional<std::vector<std::int64_t>> bannable;
  // Refused locks per champion; two make it unavailable for the rest of champion select.
  std::map<std::int64_t, int> pick_refusals;
  std::map<std::int64_t, int> ban_refusals;
  std::optional<LockAttempt> pending_pick;
  std::optional<LockAttempt> pending_ban;
  std::vector<OwnPickMemory> own_picks;
  bool pick_left_to_player = false;
  // Why nothing can be chosen, as last said; empty while something can.
  std::string pick_idle_reason;
  std::string ban_idle_reason;

  void reset() { *this = ChampSelectProgress{}; }
  bool operator==(const ChampSelectProgress&) const = default;
};

// Reads the client's pickable and bannable lists into `progress`.
void read_champion_lists(ChampSelectClient& client, ChampSelectProgress& progress);

struct FoundAction {
  std::int64_t id = 0;
  bool in_progress = false;

  bool operator==(const FoundAction&) const = default;
};

// The player's open action of `type` ("ban" or "pick"): their own cell's, else the ally action
// of their team position, else the only ally action of that type in progress.
std::optional<FoundAction> find_action(const Json& session, std::int64_t cell_id,
                                       std::string_view type);

// Champions already banned or picked: the non-zero championId of every completed action.
std::vector<std::int64_t> taken_champions(const Json& session);
// Every summary id other than 0 that is not taken, in summary order. Ownership is not checked.
std::vector<std::int64_t> available_from(const Json& session, const std::vector<Json>& summary);
// The same over the client: a session and a summary request; empty when either is unreadable.
std::vector<std::int64_t> available_champions(ChampSelectClient& client);

std::optional<std::int64_t> first_available(const std::optional<std::int64_t>& first,
                                            const std::optional<std::int64_t>& second,
                                            const std::optional<std::int64_t>& third,
                                            const std::vector<std::int64_t>& available);

// Choose without committing (completed false; true when accepted) and commit (completed true).
bool hover(ChampSelectClient& client, std::int64_t action_id, std::int64_t champion_id);
PatchAnswer lock(ChampSelectClient& client, std::int64_t action_id, std::int64_t champion_id);

// The diagnostic dump of a session, one status text per line.
std::vector<std::string> session_dump_lines(const Json& session);

// One pass of champion-select work over `session`, the session the cycle read: availability is
// worked out from it and one summary request at most (the client may answer from a copy it keeps).
// The only other reads are the pickable and bannable lists while `progress` has none, and the
// session again while a lock delay runs. Reports through `status` (tag "champselect"). Waits the
// lock delay on `clock`, cut short before the turn ends and ended when the action closes; a stop
// during it, or seen before any hover or lock, ends the pass without sending anything more.
void champ_select_step(ChampSelectClient& client, const AutomationConfig& config,
                       const ResolvedChoices& resolved, ChampSelectProgress& progress,
                       const Json& session, StatusReporter& status, const RunFlag& running,
                       TurnClock& clock = system_turn_clock());

}  // namespace brisvane::engine
