#pragma once

// The work done inside champion select: finding the player's ban and pick actions, choosing the
// first champion of three that nobody has taken, hovering it and locking it in.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/automation_config.hpp"
#include "engine/champ_select_client.hpp"
#include "engine/champion_resolution.hpp"
#include "engine/run_flag.hpp"
#include "engine/status_reporter.hpp"

namespace brisvane::engine {

inline constexpr std::string_view kChampSelectTag = "champselect";

// What the engine has done in the current champion select. -1 is "no action".
struct ChampSelectProgress {
  bool pick_locked = false;
  bool ban_locked = false;
  std::int64_t hovered_pick_action = -1;
  std::int64_t hovered_ban_action = -1;

  void reset() { *this = ChampSelectProgress{}; }
  bool operator==(const ChampSelectProgress&) const = default;
};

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

// Choose without committing (completed false) and commit (completed true).
bool hover(ChampSelectClient& client, std::int64_t action_id, std::int64_t champion_id);
bool lock(ChampSelectClient& client, std::int64_t action_id, std::int64_t champion_id);

// The diagnostic dump of a session, one status text per line.
std::vector<std::string> session_dump_lines(const Json& session);

// One pass of champion-select work over `session`, the session the cycle read: availability is
// worked out from it and one summary request at most (the client may answer from a copy it keeps),
// never from a second session read. Reports through `status` (tag "champselect"). Sleeps the lock
// delay on `running`; a stop during it, or seen before any hover or lock, ends the pass without
// sending anything more.
void champ_select_step(ChampSelectClient& client, const AutomationConfig& config,
                       const ResolvedChoices& resolved, ChampSelectProgress& progress,
                       const Json& session, StatusReporter& status, const RunFlag& running);

// Sleeps whole seconds on `running` in pieces small enough for any 64-bit count. Returns whether
// the flag is still set.
bool sleep_seconds_while_set(const RunFlag& running, std::uint64_t seconds);

}  // namespace brisvane::engine
