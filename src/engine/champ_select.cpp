#include "engine/champ_select.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace brisvane::engine {

namespace {

using util::field;
using util::int_field;
using util::text_field;
using util::true_field;

// While a lock delay runs the session is read this often, so the delay ends soon after the
// action closes or the player takes over, and the turn's end follows the client's updates.
constexpr std::int64_t kDelayReadMs = 250;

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
      if (ids[i] == id) return i;
    }
    return 2;
  }
  const std::string& name_of(std::int64_t id) const { return *names[slot_of(id)]; }
  bool any() const { return ids[0] || ids[1] || ids[2]; }
};

Slots pick_slots(const AutomationConfig& config, const ResolvedChoices& resolved) {
  return Slots{{resolved.pick, resolved.pick_backup, resolved.pick_third},
               {&config.choices.pick, &config.choices.pick_backup, &config.choices.pick_third}};
}

Slots ban_slots(const AutomationConfig& config, const ResolvedChoices& resolved) {
  return Slots{{resolved.ban, resolved.ban_backup, resolved.ban_third},
               {&config.choices.ban, &config.choices.ban_backup, &config.choices.ban_third}};
}

bool contains(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A champion nobody has taken may still be out of reach: the client's list leaves it out, or the
// client refused to lock it twice.
bool unusable(std::int64_t champion, const std::optional<std::vector<std::int64_t>>& list,
              const std::map<std::int64_t, int>& refusals) {
  const auto refused = refusals.find(champion);
  return (list && !contains(*list, champion)) ||
         (refused != refusals.end() && refused->second >= 2);
}

// The champions nobody has taken, worked out at most once per step from the step's session and
// the summary the client hands out (the engine keeps it for the whole champion select), and the
// part of them the player may pick or ban.
class Availability {
 public:
  Availability(ChampSelectClient& client, const Json& session, const ChampSelectProgress& progress)
      : client_(client), session_(session), progress_(progress) {}

  const std::vector<std::int64_t>& untaken() {
    if (!list_) {
      summary_ = client_.champion_summary();
      list_ = summary_ ? available_from(session_, *summary_) : std::vector<std::int64_t>{};
    }
    return *list_;
  }
  std::vector<std::int64_t> picks() { return usable(progress_.pickable, progress_.pick_refusals); }
  std::vector<std::int64_t> bans() { return usable(progress_.bannable, progress_.ban_refusals); }
  // A lock made in this step takes its champion, as a fresh session would show.
  void take(std::int64_t champion) {
    untaken();
    std::erase(*list_, champion);
  }
  // The champion's name in the summary, or its id when the summary has none.
  std::string name_of(std::int64_t champion) {
    untaken();
    if (summary_) {
      for (const Json& entry : *summary_) {
        if (int_field(entry, "id") != champion) continue;
        if (auto name = text_field(entry, "name"); name && !name->empty()) return *name;
      }
    }
    return "champion " + std::to_string(champion);
  }

 private:
  std::vector<std::int64_t> usable(const std::optional<std::vector<std::int64_t>>& list,
                                   const std::map<std::int64_t, int>& refusals) {
    std::vector<std::int64_t> out;
    for (std::int64_t id : untaken()) {
      if (!unusable(id, list, refusals)) out.push_back(id);
    }
    return out;
  }

  ChampSelectClient& client_;
  const Json& session_;
  const ChampSelectProgress& progress_;
  std::optional<std::vector<Json>> summary_;
  std::optional<std::vector<std::int64_t>> list_;
};

void emit(StatusReporter& status, const std::string& message) {
  status.emit(message, kChampSelectTag);
}

// Says why nothing can be chosen once per change of reason, not once per cycle; an empty reason
// (something can be chosen again) is remembered silently.
void note_idle(StatusReporter& status, std::string& said, const std::string& reason) {
  if (reason == said) return;
  said = reason;
  if (!reason.empty()) emit(status, reason);
}

// Why none of `slots` can be chosen: every one taken, or some left out for this account. Empty
// when no choice resolved, as there is nothing to explain then.
std::string nothing_to_choose(const Slots& slots, const std::vector<std::int64_t>& untaken,
                              bool pick) {
  if (!slots.any()) return {};
  bool any_untaken = false;
  for (const auto& id : slots.ids) any_untaken = any_untaken || (id && contains(untaken, *id));
  if (pick) {
    return any_untaken ? "No pick choice is open to this account (not owned, or refused by the "
                         "client) — nothing to lock."
                       : "Every pick choice is already banned or picked — nothing to lock.";
  }
  return any_untaken ? "No ban choice may be banned by this account (refused by the client) — "
                       "nothing to ban."
                     : "Every ban choice is already banned or picked — nothing to ban.";
}

template <typename F>
void for_each_action(const Json& session, F&& f) {
  const Json* actions = field(session, "actions");
  if (actions == nullptr || !actions->is_array()) return;
  for (const Json& group : *actions) {
    if (!group.is_array()) continue;
    for (const Json& action : group) f(action);
  }
}

const Json* action_by_id(const Json& session, std::int64_t id) {
  const Json* found = nullptr;
  for_each_action(session, [&](const Json& action) {
    if (found == nullptr && action.is_object() && int_field(action, "id") == id) found = &action;
  });
  return found;
}

std::int64_t champion_of(const Json& action) {
  return int_field(action, "championId").value_or(0);
}

bool is_own_pick(const Json& action, std::int64_t cell_id) {
  return text_field(action, "type") == "pick" && int_field(action, "actorCellId") == cell_id;
}

OwnPickMemory* own_pick_memory(ChampSelectProgress& progress, std::int64_t action_id) {
  for (OwnPickMemory& m : progress.own_picks) {
    if (m.action == action_id) return &m;
  }
  return nullptr;
}

// Every own pick action is remembered with what it showed when the engine first read it.
void remember_own_picks(const Json& session, std::int64_t cell_id, ChampSelectProgress& progress) {
  for_each_action(session, [&](const Json& action) {
    if (!is_own_pick(action, cell_id)) return;
    const std::int64_t id = int_field(action, "id").value_or(0);
    if (own_pick_memory(progress, id) == nullptr) {
      progress.own_picks.push_back({.action = id, .first_seen = champion_of(action)});
    }
  });
}

// Whether an own pick action shows a champion the engine did not choose: the player's hand.
// Open, it is a hover neither the engine's nor carried in from planning; completed, a champion
// the engine neither locked nor hovered (the client locks a hover when the turn runs out).
bool chosen_by_hand(const Json& action, ChampSelectProgress& progress) {
  const std::int64_t champion = champion_of(action);
  if (champion == 0) return false;
  const OwnPickMemory* memory = own_pick_memory(progress, int_field(action, "id").value_or(0));
  if (memory == nullptr) return false;
  if (true_field(action, "completed")) {
    return champion != memory->lock_champion && champion != memory->hovered;
  }
  return !memory->engine_choice(champion);
}

// The player's hand on their own pick makes the pick theirs for the rest of champion select.
void leave_pick_to_player_if_chosen(const Json& session, std::int64_t cell_id,
                                    ChampSelectProgress& progress, Availability& availability,
                                    StatusReporter& status) {
  const Json* by_hand = nullptr;
  bool completed = false;
  for_each_action(session, [&](const Json& action) {
    if (!is_own_pick(action, cell_id)) return;
    completed = completed || true_field(action, "completed");
    if (by_hand == nullptr && chosen_by_hand(action, progress)) by_hand = &action;
  });
  if (by_hand == nullptr) {
    // The player's own pick completed with the engine's choice: done, and no teammate's action
    // is taken in its place.
    if (completed) progress.pick_locked = true;
    return;
  }
  progress.pick_locked = true;
  progress.pick_left_to_player = true;
  progress.pending_pick.reset();
  emit(status, "You chose " + availability.name_of(champion_of(*by_hand)) +
                   " yourself — leaving your pick to you.");
}

// What the session shows of the last lock the engine sent. A lock answered with success that did
// not take is tried again; a refusal while the action is still open counts against its champion
// (and the lists are read again); a refused re-lock of an action the client shows completed with
// that champion took.
void settle_lock(const Json& session, std::optional<LockAttempt>& pending, bool& locked,
                 std::map<std::int64_t, int>& refusals, ChampSelectProgress& progress,
                 const std::string& retry_status, StatusReporter& status) {
  if (!pending) return;
  const LockAttempt attempt = *pending;
  pending.reset();
  const Json* action = action_by_id(session, attempt.action);
  if (action == nullptr) return;  // champion select moved on: nothing is left to lock there
  const bool completed = true_field(*action, "completed");
  if (completed && champion_of(*action) == attempt.champion) {
    locked = true;
    return;
  }
  if (completed) return;  // completed with another champion: not the engine's lock
  if (attempt.answer == PatchAnswer::accepted) {
    locked = false;
    emit(status, retry_status);
  } else if (attempt.answer == PatchAnswer::refused && attempt.on_turn) {
    ++refusals[attempt.champion];
    progress.lists_read = false;
  }
}

// The first pick choice still open, or nothing, saying why once per change of reason.
std::optional<std::int64_t> choose_pick(const Slots& picks, Availability& availability,
                                        ChampSelectProgress& progress, StatusReporter& status) {
  auto chosen = first_available(picks.ids[0], picks.ids[1], picks.ids[2], availability.picks());
  if (!chosen) {
    note_idle(status, progress.pick_idle_reason,
              nothing_to_choose(picks, availability.untaken(), true));
  }
  return chosen;
}

// Pre-hover (paced mode): show the intended pick during the ban phase.
void pre_hover_pick(ChampSelectClient& client, Availability& availability, const Slots& picks,
                    ChampSelectProgress& progress, const Json& session, std::int64_t cell_id,
                    StatusReporter& status) {
  const auto action = find_action(session, cell_id, "pick");
  if (!action) return;
  const auto chosen = choose_pick(picks, availability, progress, status);
  if (!chosen) return;
  if (action->id == progress.hovered_pick_action && *chosen == progress.hovered_pick_champion) {
    return;
  }
  const Json* shown = action_by_id(session, action->id);
  const std::int64_t shown_champion = shown != nullptr ? champion_of(*shown) : 0;
  const bool ok = hover(client, action->id, *chosen);
  emit(status, "Pre-hovering pick " + picks.name_of(*chosen) +
                   " action_id=" + std::to_string(action->id) + " ok=" + bool_text(ok));
  if (!ok) return;
  progress.hovered_pick_action = action->id;
  progress.hovered_pick_champion = *chosen;
  if (OwnPickMemory* memory = own_pick_memory(progress, action->id)) {
    memory->before_hover = shown_champion;
    memory->hovered = *chosen;
  }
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
  const bool ban_pick = timer_phase == "BAN_PICK";
  const auto chosen = first_available(bans.ids[0], bans.ids[1], bans.ids[2], availability.bans());
  note_idle(status, progress.ban_idle_reason,
            chosen ? std::string() : nothing_to_choose(bans, availability.untaken(), false));
  if (chosen &&
      (action->id != progress.hovered_ban_action || *chosen != progress.hovered_ban_champion)) {
    if (!running.is_set()) return false;
    const bool ok = hover(client, action->id, *chosen);
    emit(status, "Hovering ban " + bans.name_of(*chosen) +
                     " action_id=" + std::to_string(action->id) + " ok=" + bool_text(ok));
    if (ok) {
      progress.hovered_ban_action = action->id;
      progress.hovered_ban_champion = *chosen;
    }
  }
  if (ban_pick && action->in_progress && chosen) {
    if (!running.is_set()) return false;
    emit(status, "Locking ban " + bans.name_of(*chosen) + " cid=" + std::to_string(*chosen) +
                     " action_id=" + std::to_string(action->id));
    const PatchAnswer answer = lock(client, action->id, *chosen);
    const bool ok = answer == PatchAnswer::accepted;
    progress.pending_ban = LockAttempt{action->id, *chosen, answer, true};
    emit(status, "Ban lock result: " + bool_text(ok));
    if (ok) {
      availability.take(*chosen);
      progress.ban_locked = true;
      progress.hovered_pick_action = -1;
      emit(status, "Ban done — re-hovering pick...");
    } else {
      progress.hovered_ban_action = -1;
    }
  } else if (!ban_pick) {
    emit(status, "Waiting for BAN_PICK phase (now: " + timer_phase + ")...");
  }
  return true;
}

// When the client took the session's timer snapshot; equal values are the same snapshot.
std::optional<std::int64_t> snapshot_time(const Json& session) {
  return util::read_int(field(field(session, "timer"), "internalNowInEpochMs"));
}

enum class DelayEnd {
  lock,     // the delay is over: lock now
  cut,      // the turn ends soon: lock now, before the delay is over
  stopped,  // the run was stopped
  closed,   // the action is no longer open, or the player took it over
  over,     // the turn is over: nothing may be sent for it
};

// The lock delay, waited on `clock`. It never outlasts the turn: the lock goes out at least the
// safety margin before the turn's end, which every session read made meanwhile brings up to date.
DelayEnd wait_lock_delay(ChampSelectClient& client, TurnClock& clock, const RunFlag& running,
                         ChampSelectProgress& progress, std::int64_t action_id, const Json& session,
                         std::optional<std::int64_t>& turn_end, std::uint64_t delay_s) {
  std::optional<std::int64_t> snapshot_at = snapshot_time(session);
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t start = clock.now_ms();
  const auto room = static_cast<std::uint64_t>((kMax - std::max<std::int64_t>(start, 0)) / 1000);
  const std::int64_t lock_at =
      delay_s > room ? kMax : start + static_cast<std::int64_t>(delay_s) * 1000;
  for (;;) {
    const std::int64_t now = clock.now_ms();
    if (turn_end && now >= *turn_end) return DelayEnd::over;
    const std::int64_t latest = turn_end ? *turn_end - kLockSafetyMarginMs : kMax;
    if (now >= lock_at) return DelayEnd::lock;
    if (now >= latest) return DelayEnd::cut;
    const std::int64_t wake = std::min({lock_at, latest, now + kDelayReadMs});
    if (!clock.wait(running, std::chrono::milliseconds(wake - now))) return DelayEnd::stopped;
    const auto fresh = client.session();
    if (!fresh) continue;
    const Json* action = action_by_id(*fresh, action_id);
    if (action == nullptr || true_field(*action, "completed") ||
        !true_field(*action, "isInProgress") || chosen_by_hand(*action, progress)) {
      return DelayEnd::closed;
    }
    // The same snapshot read later must not move the end later; a new one replaces it.
    const auto taken_at = snapshot_time(*fresh);
    if (auto end = turn_end_ms(*fresh, clock.now_ms())) {
      turn_end = turn_end && taken_at == snapshot_at ? std::min(*turn_end, *end) : *end;
      snapshot_at = taken_at;
    }
  }
}

void pick_step(ChampSelectClient& client, Availability& availability,
               const AutomationConfig& config, const Slots& picks, ChampSelectProgress& progress,
               const Json& session, std::int64_t cell_id, const std::string& timer_phase,
               StatusReporter& status, const RunFlag& running, TurnClock& clock) {
  const auto action = find_action(session, cell_id, "pick");
  if (!action) {
    note_idle(status, progress.pick_idle_reason, "No open pick action of yours — nothing to lock.");
    return;
  }
  // Paced mode locks only on the player's turn; instant mode tries as soon as the action exists.
  if (config.paced() && !action->in_progress) return;
  const auto chosen = choose_pick(picks, availability, progress, status);
  if (!chosen) return;
  note_idle(status, progress.pick_idle_reason, {});

  const int slot = picks.slot_of(*chosen);
  if (slot == 1 && picks.ids[0]) {
    emit(status,
         config.choices.pick + " unavailable! Switching to " + config.choices.pick_backup + "...");
  } else if (slot == 2) {
    emit(status, "Primary choices unavailable! Switching to " + config.choices.pick_third + "...");
  }
  const std::string& name = *picks.names[slot];

  // The timer measures the turn under way, which is this action's only while it is in progress.
  std::optional<std::int64_t> turn_end;
  if (action->in_progress) turn_end = turn_end_ms(session, clock.now_ms());
  if (turn_end && clock.now_ms() >= *turn_end) return;
  if (config.auto_lock_delay_s > 0) {
    emit(status, "Waiting " + std::to_string(config.auto_lock_delay_s) + "s before locking " +
                     name + "...");
    switch (wait_lock_delay(client, clock, running, progress, action->id, session, turn_end,
                            config.auto_lock_delay_s)) {
      case DelayEnd::lock:
        break;
      case DelayEnd::cut: {
        const std::int64_t left = std::max<std::int64_t>(0, *turn_end - clock.now_ms());
        emit(status,
             "Lock delay cut short: " + std::to_string(left / 1000) + "s left in your turn.");
        break;
      }
      case DelayEnd::stopped:
      case DelayEnd::closed:
      case DelayEnd::over:
        return;
    }
  }
  if (!running.is_set()) return;
  emit(status, "Locking in " + name + " cid=" + std::to_string(*chosen) +
                   " action_id=" + std::to_string(action->id));
  const PatchAnswer answer = lock(client, action->id, *chosen);
  const bool ok = answer == PatchAnswer::accepted;
  progress.pending_pick =
      LockAttempt{action->id, *chosen, answer, action->in_progress && timer_phase != "PLANNING"};
  if (OwnPickMemory* memory = own_pick_memory(progress, action->id)) {
    memory->lock_champion = *chosen;
  }
  emit(status, "Pick lock result: " + bool_text(ok));
  if (ok) {
    progress.pick_locked = true;
    if (progress.ban_locked) emit(status, "All done! Good luck!");
  }
}

}  // namespace

void read_champion_lists(ChampSelectClient& client, ChampSelectProgress& progress) {
  progress.pickable = client.pickable_champions();
  progress.bannable = client.bannable_champions();
  progress.lists_read = true;
}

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
  return client.patch_action(action_id, champion_id, false) == PatchAnswer::accepted;
}

PatchAnswer lock(ChampSelectClient& client, std::int64_t action_id, std::int64_t champion_id) {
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
                       const Json& session, StatusReporter& status, const RunFlag& running,
                       TurnClock& clock) {
  const std::int64_t cell_id = int_field(session, "localPlayerCellId").value_or(-1);
  const std::string timer_phase =
      util::read_text(field(field(session, "timer"), "phase")).value_or("");
  const Slots picks = pick_slots(config, resolved);
  const Slots bans = ban_slots(config, resolved);
  // What this read shows of the engine's last locks, and of the player's own hand. A refusal
  // has the lists read again before anything is chosen.
  remember_own_picks(session, cell_id, progress);
  settle_lock(session, progress.pending_ban, progress.ban_locked, progress.ban_refusals, progress,
              "The ban did not take — trying again...", status);
  settle_lock(session, progress.pending_pick, progress.pick_locked, progress.pick_refusals,
              progress, "The pick did not lock in — trying again...", status);
  if (!progress.lists_read) read_champion_lists(client, progress);
  Availability availability(client, session, progress);
  if (!progress.pick_locked) {
    leave_pick_to_player_if_chosen(session, cell_id, progress, availability, status);
  }

  if (!progress.pick_locked) {
    if (!progress.ban_locked && progress.hovered_pick_action == -1 &&
        progress.hovered_ban_action == -1) {
      for (const std::string& line : session_dump_lines(session)) emit(status, line);
    }
    if (config.paced()) {
      if (!running.is_set()) return;
      pre_hover_pick(client, availability, picks, progress, session, cell_id, status);
    }
  }
  if (!progress.ban_locked && !ban_step(client, availability, bans, progress, session, cell_id,
                                        timer_phase, status, running)) {
    return;
  }
  if (progress.pick_locked) {
    if (progress.ban_locked) emit(status, "All done! Good luck!");
    return;
  }
  pick_step(client, availability, config, picks, progress, session, cell_id, timer_phase, status,
            running, clock);
}

}  // namespace brisvane::engine
