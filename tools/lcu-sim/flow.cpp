#include "flow.hpp"

#include <array>

#include "penalty.hpp"
#include "player.hpp"

namespace brisvane::lcusim {
namespace {

constexpr std::array<const char*, 14> kPhases = {"None",
                                                 "Lobby",
                                                 "Matchmaking",
                                                 "CheckedIntoTournament",
                                                 "ReadyCheck",
                                                 "ChampSelect",
                                                 "GameStart",
                                                 "FailedToLaunch",
                                                 "InProgress",
                                                 "Reconnect",
                                                 "WaitingForStats",
                                                 "PreEndOfGame",
                                                 "EndOfGame",
                                                 "TerminatedInError"};

// Phases for which `enter_phase` creates a missing lobby; the others leave an existing one alone,
// except "None", which removes it.
bool needs_lobby(const std::string& phase) {
  return phase == "Lobby" || phase == "Matchmaking" || phase == "ReadyCheck" ||
         phase == "ChampSelect";
}

std::int64_t default_queue(const State& state) {
  return state.scenario ? state.scenario->queue_id : 420;
}

}  // namespace

// The spelling must match exactly, case included: "lobby" is not a known phase.
bool is_known_phase(const std::string& phase) {
  for (const char* p : kPhases) {
    if (phase == p) return true;
  }
  return false;
}

Json make_lobby(const State& state, std::int64_t queue_id) {
  // These queues show the position selector and give the member MIDDLE and TOP; queue 450, for
  // example, gets UNSELECTED for both.
  const bool positions = queue_id == 420 || queue_id == 440 || queue_id == 400;
  // Defaults fill in for fields the summoner lacks. The finished member is copied into both
  // `localMember` and `members`, so a later change to one must be repeated in the other.
  Json member = {
      {"summonerId", state.summoner.value("summonerId", Json(0))},
      {"puuid", state.summoner.value("puuid", Json(""))},
      {"gameName", state.summoner.value("gameName", Json(""))},
      {"tagLine", state.summoner.value("tagLine", Json(""))},
      {"isLeader", true},
      {"firstPositionPreference", positions ? "MIDDLE" : "UNSELECTED"},
      {"secondPositionPreference", positions ? "TOP" : "UNSELECTED"},
      {"ready", true},
      {"summonerIconId", state.summoner.value("profileIconId", Json(0))},
      {"summonerLevel", state.summoner.value("summonerLevel", Json(1))},
  };
  return Json{
      {"canStartActivity", true},
      {"gameConfig",
       {{"queueId", queue_id},
        {"gameMode", queue_id == 450 ? "ARAM" : "CLASSIC"},
        {"mapId", queue_id == 450 ? 12 : 11},
        {"isCustom", false},
        {"isLobbyFull", false},
        {"maxLobbySize", 5},
        {"maxTeamSize", 5},
        {"pickType", queue_id == 430 ? "BLIND" : "DRAFT"},
        {"showPositionSelector", positions}}},
      {"invitations", Json::array()},
      {"localMember", member},
      {"members", Json::array({member})},
      {"partyId", "5c1f7b0e-93a2-4d6e-b1c4-8e2f60a7d913"},
      {"partyType", "open"},
      {"restrictions", Json::array()},
      {"warnings", Json::array()},
  };
}

Json ready_check_document(const State& s) {
  if (!s.ready_check) {
    return Json{{"declinerIds", Json::array()}, {"dodgeWarning", "None"},
                {"playerResponse", "None"},     {"state", "Invalid"},
                {"suppressUx", false},          {"timer", 0.0}};
  }
  const ReadyCheck& rc = *s.ready_check;
  // Only a scenario goes on to champion select by itself, so an accepted check set up by hand
  // keeps showing "InProgress". The timer counts seconds up from the start and reads the clock on
  // each call.
  const bool everyone_ready = rc.player_response == "Accepted" && s.scenario.has_value();
  return Json{{"declinerIds", Json::array()},
              {"dodgeWarning", "None"},
              {"playerResponse", rc.player_response},
              {"state", everyone_ready ? "EveryoneReady" : "InProgress"},
              {"suppressUx", false},
              {"timer", std::chrono::duration<double>(Clock::now() - rc.started).count()}};
}

void enter_phase(State& state, const std::string& phase, Clock::time_point now) {
  state.phase = phase;
  state.phase_entered = now;
  if (phase == "None") state.lobby.reset();
  // An existing lobby is kept, and with it the queue it was made for.
  if (needs_lobby(phase) && !state.lobby) state.lobby = make_lobby(state, default_queue(state));

  const bool in_queue = phase == "Matchmaking" || phase == "ReadyCheck";
  // Must run before `searching` is overwritten. Going from Matchmaking to ReadyCheck and back is
  // one search, so its start time stays.
  if (in_queue && !state.searching) state.search_started = now;
  state.searching = in_queue;
  if (phase == "ReadyCheck") {
    state.ready_check = ReadyCheck{"None", now, now};
  } else {
    state.ready_check.reset();
  }

  // Dropped on every transition, so entering ChampSelect again starts a new draft.
  state.draft.reset();
  // In ChampSelect without a scenario neither branch runs, which keeps a session put in by hand.
  if (phase != "ChampSelect") {
    state.session.reset();
  } else if (state.scenario) {
    // Each built session uses up a game id. The draft comes second because it works on the session
    // just built.
    state.session = build_session(*state.scenario, state.summoner, state.next_game_id++);
    state.draft = start_draft(*state.scenario, *state.session, now);
  }
}

void advance(State& state, Clock::time_point now) {
  if (!state.scenario) return;
  const PhaseDurations& d = state.scenario->durations;
  const auto in_phase = now - state.phase_entered;
  if (state.phase == "Matchmaking") {
    if (in_phase >= d.ready_check_delay) enter_phase(state, "ReadyCheck", now);
  } else if (state.phase == "ReadyCheck" && state.ready_check) {
    ReadyCheck& rc = *state.ready_check;
    if (rc.player_response == "None" && d.player_accepts && in_phase >= *d.player_accepts) {
      rc.player_response = "Accepted";
      rc.answered = now;
    }
    if (rc.player_response == "Accepted" && now - rc.answered >= d.accept_to_champ_select) {
      enter_phase(state, "ChampSelect", now);
    } else if (rc.player_response == "None" && in_phase >= d.ready_check) {
      // A lapsed ready check puts the player back in the queue, like a decline.
      enter_phase(state, "Matchmaking", now);
    }
  } else if (state.phase == "ChampSelect" && state.session && state.draft) {
    switch (advance_draft(*state.session, *state.draft, now)) {
      case DraftProgress::ongoing:
        break;
      case DraftProgress::finished:
        enter_phase(state, "GameStart", now);
        break;
      case DraftProgress::dodged: {
        const double seconds =
            std::chrono::duration<double>(state.scenario->durations.dodge_penalty).count();
        enter_phase(state, "Lobby", now);
        if (seconds > 0) state.penalty = make_penalty(state, "QUEUE_DODGER", seconds, "", now);
        break;
      }
    }
  } else if (state.phase == "GameStart") {
    if (in_phase >= d.game_start) enter_phase(state, "InProgress", now);
  } else if (state.phase == "InProgress") {
    if (in_phase >= d.game) enter_phase(state, "EndOfGame", now);
  }
}

// The port, token and game id counter survive, so ids are not handed out again after a reset.
void reset_state(State& state) {
  State fresh;
  fresh.port = state.port;
  fresh.token = std::move(state.token);
  fresh.next_game_id = state.next_game_id;
  reset_player_data(fresh);
  state = std::move(fresh);
}

void start_scenario(State& state, Scenario scenario, std::string name, Clock::time_point now) {
  state.scenario = std::move(scenario);
  state.scenario_name = std::move(name);
  state.owned = state.scenario->owned_champions;
  state.lobby.reset();
  const std::string start = state.scenario->start_phase;
  enter_phase(state, start, now);
}

// Gives "manual", a plain phase such as "Lobby", or with a running draft "ChampSelect/BAN_PICK".
std::string scenario_step(const State& state) {
  if (!state.scenario) return "manual";
  if (state.draft) return state.phase + "/" + state.draft->timer_phase;
  return state.phase;
}

}  // namespace brisvane::lcusim
