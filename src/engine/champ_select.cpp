/*
 * Turns one champion-select session into hovers and locks. The step pairs resolved ids with typed
 * names, then goes through pre-hover, ban and pick in that order, each finding its own action in
 * the same session. Ban and pick share one list of free champions, so a ban locked in this pass is
 * already gone from the list when the pick is chosen. What succeeded is kept in the caller's
 * progress, which lets the next pass skip finished work and retry what failed. The running flag is
 * checked before hovers and locks are sent.
 */
#include "engine/champ_select.hpp"

#include <algorithm>
#include <chrono>

namespace brisvane::engine {

namespace {

using util::field;
using util::int_field;
using util::text_field;
using util::true_field;

std::string bool_text(bool value) {
  return value ? "true" : "false";
}

// Three choices of one kind (pick or ban) with the names they were typed as.
struct Slots {
  // Index i means the same choice in both arrays: 0 is the first choice, 1 the backup, 2 the
  // third. The names point into the config's strings, so a Slots must not outlive the config it
  // was built from.
  std::optional<std::int64_t> ids[3];
  const std::string* names[3];

  // Which slot a chosen id came from: the first whose resolved id it is.
  int slot_of(std::int64_t id) const {
    for (int i = 0; i < 3; ++i) {
      // An absent id compares unequal to every number, so unresolved slots are passed over. With
      // the same champion in two slots, the earlier one wins.
      if (ids[i] == id) return i;
    }
    // Reached when no slot holds the id. The callers pass ids taken from these slots, so for them
    // this is a valid index rather than a real answer.
    return 2;
  }
  const std::string& name_of(std::int64_t id) const { return *names[slot_of(id)]; }
};

Slots pick_slots(const AutomationConfig& config, const ResolvedChoices& resolved) {
  return Slots{{resolved.pick, resolved.pick_backup, resolved.pick_third},
               {&config.choices.pick, &config.choices.pick_backup, &config.choices.pick_third}};
}

Slots ban_slots(const AutomationConfig& config, const ResolvedChoices& resolved) {
  return Slots{{resolved.ban, resolved.ban_backup, resolved.ban_third},
               {&config.choices.ban, &config.choices.ban_backup, &config.choices.ban_third}};
}

// The champions nobody has taken, worked out at most once per step from the step's session and
// the summary the client hands out (the engine keeps it for the whole champion select).
class Availability {
 public:
  Availability(ChampSelectClient& client, const Json& session)
      : client_(client), session_(session) {}

  const std::vector<std::int64_t>& list() {
    // Filled on first use, so a pass that has nothing to choose makes no summary request. A failed
    // request is kept as an empty list: nothing counts as available for the rest of this pass, and
    // the next pass builds a new Availability and asks again.
    if (!list_) {
      const auto summary = client_.champion_summary();
      list_ = summary ? available_from(session_, *summary) : std::vector<std::int64_t>{};
    }
    return *list_;
  }
  // A lock made in this step takes its champion, as a fresh session would show.
  void take(std::int64_t champion) {
    // Makes sure the list exists before it is dereferenced below.
    list();
    std::erase(*list_, champion);
  }

 private:
  ChampSelectClient& client_;
  // Held by reference, so the session must live as long as this object; both last for one
  // champ_select_step call.
  const Json& session_;
  std::optional<std::vector<std::int64_t>> list_;
};

void emit(StatusReporter& status, const std::string& message) {
  status.emit(message, kChampSelectTag);
}

// Pre-hover (paced mode): show the intended pick during the ban phase, availability unchecked.
void pre_hover_pick(ChampSelectClient& client, const Slots& picks, ChampSelectProgress& progress,
                    const Json& session, std::int64_t cell_id, StatusReporter& status) {
  const auto action = find_action(session, cell_id, "pick");
  if (!action) return;
  // The first resolved id in slot order: with ids {none, 238, 64} this is 238.
  const auto chosen = picks.ids[0] ? picks.ids[0] : picks.ids[1] ? picks.ids[1] : picks.ids[2];
  // One successful hover per action is enough; without this check every pass would send the same
  // request again.
  if (!chosen || action->id == progress.hovered_pick_action) return;
  const bool ok = hover(client, action->id, *chosen);
  emit(status, "Pre-hovering pick " + picks.name_of(*chosen) +
                   " action_id=" + std::to_string(action->id) + " ok=" + bool_text(ok));
  // Recorded on success alone, so a refused hover is tried again on the next pass.
  if (ok) progress.hovered_pick_action = action->id;
}

// Returns false when a stop was seen before an action.
bool ban_step(ChampSelectClient& client, Availability& availability, const Slots& bans,
              ChampSelectProgress& progress, const Json& session, std::int64_t cell_id,
              const std::string& timer_phase, StatusReporter& status, const RunFlag& running) {
  const auto action = find_action(session, cell_id, "ban");
  if (!action) {
    emit(status, "No ban action found (waiting...)");
    return true;
  }
  // Hovering is allowed in any timer phase, locking in this one alone.
  const bool ban_pick = timer_phase == "BAN_PICK";
  const auto chosen = first_available(bans.ids[0], bans.ids[1], bans.ids[2], availability.list());
  // The hover is sent once per action, but the choice is worked out afresh in each pass. If the
  // hovered champion is taken meanwhile, the lock below goes to the next free choice without a new
  // hover.
  if (chosen && action->id != progress.hovered_ban_action) {
    if (!running.is_set()) return false;
    const bool ok = hover(client, action->id, *chosen);
    emit(status, "Hovering ban " + bans.name_of(*chosen) +
                     " action_id=" + std::to_string(action->id) + " ok=" + bool_text(ok));
    if (ok) progress.hovered_ban_action = action->id;
  }
  if (ban_pick && action->in_progress && chosen) {
    if (!running.is_set()) return false;
    emit(status, "Locking ban " + bans.name_of(*chosen) + " cid=" + std::to_string(*chosen) +
                     " action_id=" + std::to_string(action->id));
    const bool ok = lock(client, action->id, *chosen);
    emit(status, "Ban lock result: " + bool_text(ok));
    if (ok) {
      // The session was read before this ban, so it does not show it. If 157 is both the ban and
      // the first pick, the pick step of this same pass now moves on to the backup.
      availability.take(*chosen);
      progress.ban_locked = true;
      // Forgetting the hovered pick makes the next paced pass hover it again; this pass is already
      // beyond its pre-hover.
      progress.hovered_pick_action = -1;
      emit(status, "Ban done — re-hovering pick...");
    } else {
      // Makes the next pass hover the ban again before it retries the lock.
      progress.hovered_ban_action = -1;
    }
  } else if (!ban_pick) {
    emit(status, "Waiting for BAN_PICK phase (now: " + timer_phase + ")...");
  }
  return true;
}

void pick_step(ChampSelectClient& client, Availability& availability,
               const AutomationConfig& config, const Slots& picks, ChampSelectProgress& progress,
               const Json& session, std::int64_t cell_id, StatusReporter& status,
               const RunFlag& running) {
  const auto action = find_action(session, cell_id, "pick");
  if (!action) return;
  // Paced mode locks only on the player's turn; instant mode tries as soon as the action exists.
  if (config.paced() && !action->in_progress) return;
  // Chosen before the lock delay, from the session this pass was given.
  const auto chosen =
      first_available(picks.ids[0], picks.ids[1], picks.ids[2], availability.list());
  if (!chosen) return;

  const int slot = picks.slot_of(*chosen);
  // Announces a switch to the backup only if the first choice had an id. With ids {157, 238, none}
  // and 157 taken, slot is 1 and the switch is reported; with {none, 238, none} the backup is
  // locked without that message.
  if (slot == 1 && picks.ids[0]) {
    emit(status,
         config.choices.pick + " unavailable! Switching to " + config.choices.pick_backup + "...");
  } else if (slot == 2) {
    emit(status, "Primary choices unavailable! Switching to " + config.choices.pick_third + "...");
  }
  const std::string& name = *picks.names[slot];

  if (config.auto_lock_delay_s > 0) {
    emit(status, "Waiting " + std::to_string(config.auto_lock_delay_s) + "s before locking " +
                     name + "...");
    // Blocks the whole pass for the delay. A stop during it leaves before the lock is sent.
    if (!sleep_seconds_while_set(running, config.auto_lock_delay_s)) return;
  }
  if (!running.is_set()) return;
  emit(status, "Locking in " + name + " cid=" + std::to_string(*chosen) +
                   " action_id=" + std::to_string(action->id));
  const bool ok = lock(client, action->id, *chosen);
  emit(status, "Pick lock result: " + bool_text(ok));
  // A refused lock leaves pick_locked false, so the next pass chooses and tries again.
  if (ok) {
    progress.pick_locked = true;
    if (progress.ban_locked) emit(status, "All done! Good luck!");
  }
}

}  // namespace

std::optional<FoundAction> find_action(const Json& session, std::int64_t cell_id,
                                       std::string_view type) {
  const Json* actions = field(session, "actions");
  if (actions == nullptr || !actions->is_array()) return std::nullopt;

  // Index of the player's cell within myTeam, used as a second way to recognise their action. With
  // team cells 5 to 9 and cell_id 7 it is 2, so an ally action whose actorCellId is 2 becomes a
  // candidate.
  std::optional<std::int64_t> position;
  if (const Json* team = field(session, "myTeam"); team != nullptr && team->is_array()) {
    for (std::size_t i = 0; i < team->size(); ++i) {
      if (int_field((*team)[i], "cellId") == cell_id) {
        position = static_cast<std::int64_t>(i);
        break;
      }
    }
  }

  std::optional<FoundAction> position_action;
  std::optional<FoundAction> active_ally_action;
  int active_ally_count = 0;
  for (const Json& group : *actions) {
    if (!group.is_array()) continue;
    for (const Json& action : group) {
      if (text_field(action, "type") != type || true_field(action, "completed")) continue;
      // The -99 differs from the -1 used for a missing localPlayerCellId, so two absent fields do
      // not match each other.
      const std::int64_t actor = int_field(action, "actorCellId").value_or(-99);
      const FoundAction found{int_field(action, "id").value_or(0),
                              true_field(action, "isInProgress")};
      // An exact cell match ends the search at once, even if a fallback candidate was found
      // earlier.
      if (actor == cell_id) return found;
      const bool ally = true_field(action, "isAllyAction");
      if (position && actor == *position && ally) position_action = found;
      if (found.in_progress && ally) {
        ++active_ally_count;
        active_ally_action = found;
      }
    }
  }
  if (position_action) return position_action;
  // With two or more allies acting at once there is no telling which action is the player's, so
  // none is returned.
  if (active_ally_count == 1) return active_ally_action;
  return std::nullopt;
}

std::vector<std::int64_t> taken_champions(const Json& session) {
  std::vector<std::int64_t> taken;
  const Json* actions = field(session, "actions");
  if (actions == nullptr || !actions->is_array()) return taken;
  for (const Json& group : *actions) {
    if (!group.is_array()) continue;
    for (const Json& action : group) {
      // Champions merely hovered in open actions are not counted as taken.
      if (!true_field(action, "completed")) continue;
      const auto champion = int_field(action, "championId").value_or(0);
      if (champion != 0) taken.push_back(champion);
    }
  }
  return taken;
}

std::vector<std::int64_t> available_from(const Json& session, const std::vector<Json>& summary) {
  const std::vector<std::int64_t> taken = taken_champions(session);
  std::vector<std::int64_t> available;
  for (const Json& entry : summary) {
    const auto id = int_field(entry, "id");
    if (!id || *id == 0) continue;
    if (std::find(taken.begin(), taken.end(), *id) != taken.end()) continue;
    available.push_back(*id);
  }
  return available;
}

std::vector<std::int64_t> available_champions(ChampSelectClient& client) {
  // Any failed request gives an empty result, which looks the same as every champion being taken.
  const auto session = client.session();
  if (!session) return {};
  const auto summary = client.champion_summary();
  if (!summary) return {};
  return available_from(*session, *summary);
}

std::optional<std::int64_t> first_available(const std::optional<std::int64_t>& first,
                                            const std::optional<std::int64_t>& second,
                                            const std::optional<std::int64_t>& third,
                                            const std::vector<std::int64_t>& available) {
  for (const auto* choice : {&first, &second, &third}) {
    // Tests that the choice is present before reading its value. For choices 157, 238 and none
    // with 238 and 64 available, the result is 238.
    if (*choice && std::find(available.begin(), available.end(), **choice) != available.end()) {
      return *choice;
    }
  }
  return std::nullopt;
}

bool hover(ChampSelectClient& client, std::int64_t action_id, std::int64_t champion_id) {
  return client.patch_action(action_id, champion_id, false);
}

// The champion id goes with the commit, so a pick can be locked without an earlier hover, as
// instant mode does.
bool lock(ChampSelectClient& client, std::int64_t action_id, std::int64_t champion_id) {
  return client.patch_action(action_id, champion_id, true);
}

std::vector<std::string> session_dump_lines(const Json& session) {
  std::vector<std::string> lines;
  // Missing fields are printed as placeholders (-1, -99, "?") so that an incomplete session still
  // gives a full dump.
  lines.push_back("=== SESSION DUMP === localPlayerCellId=" +
                  std::to_string(int_field(session, "localPlayerCellId").value_or(-1)));
  if (const Json* actions = field(session, "actions"); actions != nullptr && actions->is_array()) {
    for (std::size_t g = 0; g < actions->size(); ++g) {
      const Json& group = (*actions)[g];
      if (!group.is_array()) continue;
      for (const Json& action : group) {
        lines.push_back("  group=" + std::to_string(g) +
                        " id=" + std::to_string(int_field(action, "id").value_or(-1)) +
                        " type=" + text_field(action, "type").value_or("?") + " actorCell=" +
                        std::to_string(int_field(action, "actorCellId").value_or(-99)) +
                        " inProgress=" + bool_text(true_field(action, "isInProgress")) +
                        " completed=" + bool_text(true_field(action, "completed")) +
                        " champId=" + std::to_string(int_field(action, "championId").value_or(0)));
      }
    }
  }
  lines.push_back("=== END DUMP ===");
  return lines;
}

void champ_select_step(ChampSelectClient& client, const AutomationConfig& config,
                       const ResolvedChoices& resolved, ChampSelectProgress& progress,
                       const Json& session, StatusReporter& status, const RunFlag& running) {
  const std::int64_t cell_id = int_field(session, "localPlayerCellId").value_or(-1);
  // A session without a timer phase gives an empty text, which is not BAN_PICK, so no ban is
  // locked on it.
  const std::string timer_phase =
      util::read_text(field(field(session, "timer"), "phase")).value_or("");
  const Slots picks = pick_slots(config, resolved);
  const Slots bans = ban_slots(config, resolved);
  Availability availability(client, session);

  if (!progress.pick_locked) {
    // Dumps while no hover or lock is on record, which includes each pass before the first
    // success.
    if (!progress.ban_locked && progress.hovered_pick_action == -1 &&
        progress.hovered_ban_action == -1) {
      for (const std::string& line : session_dump_lines(session)) emit(status, line);
    }
    if (config.paced()) {
      if (!running.is_set()) return;
      pre_hover_pick(client, picks, progress, session, cell_id, status);
    }
  }
  // The ban comes before the pick so that its result can shape the pick's choice. A false answer
  // means a stop was seen, and the pick is then skipped too.
  if (!progress.ban_locked && !ban_step(client, availability, bans, progress, session, cell_id,
                                        timer_phase, status, running)) {
    return;
  }
  if (progress.pick_locked) {
    if (progress.ban_locked) emit(status, "All done! Good luck!");
    return;
  }
  pick_step(client, availability, config, picks, progress, session, cell_id, status, running);
}

bool sleep_seconds_while_set(const RunFlag& running, std::uint64_t seconds) {
  // A condition-variable wait adds its duration to the clock, so a count near the 64-bit limit
  // must be slept in pieces.
  constexpr std::uint64_t kPieceSeconds = 3'600;
  while (seconds > 0) {
    // For 10,000 seconds the pieces are 3,600, 3,600 and 2,800.
    const std::uint64_t piece = std::min(seconds, kPieceSeconds);
    if (!running.sleep_while_set(std::chrono::seconds(piece))) return false;
    seconds -= piece;
  }
  // With zero seconds the loop does not run, and this is the one look at the flag.
  return running.is_set();
}

}  // namespace brisvane::engine
