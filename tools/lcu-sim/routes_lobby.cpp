// Lobby, matchmaking search and play-again.

#include <cmath>

#include "flow.hpp"
#include "penalty.hpp"
#include "router.hpp"

namespace brisvane::lcusim {

namespace {

// Phases in which a lobby may be created or left. Matchmaking, ReadyCheck and ChampSelect are
// missing, so those requests are refused there.
bool lobby_can_change(const std::string& phase) {
  return phase == "None" || phase == "Lobby" || phase == "EndOfGame" || phase == "PreEndOfGame" ||
         phase == "WaitingForStats" || phase == "TerminatedInError" || phase == "FailedToLaunch";
}

bool is_post_game(const std::string& phase) {
  return phase == "EndOfGame" || phase == "PreEndOfGame" || phase == "WaitingForStats";
}

// Builds the search answer for both uses: a search in progress, and a running penalty without one,
// where the queue times are 0 and the state is Error.
Json search_document(const State& s, Clock::time_point now) {
  const double in_queue =
      s.searching ? std::chrono::duration<double>(now - s.search_started).count() : 0.0;
  Json errors = penalty_errors(s, now);
  // A penalty ends any search (see POST /sim/penalty), so the two never show together.
  const char* state = !errors.empty() ? "Error" : s.phase == "ReadyCheck" ? "Found" : "Searching";
  // The state text is worked out above because errors is moved away here. A stored lobby must have
  // gameConfig.queueId, since reading a missing key from a const Json is undefined.
  return Json{{"dodgeData", {{"dodgerId", 0}, {"state", "Invalid"}}},
              {"errors", std::move(errors)},
              {"estimatedQueueTime", s.searching ? 93.5 : 0.0},
              {"isCurrentlyInQueue", s.searching},
              {"lobbyId", ""},
              {"lowPriorityData", low_priority_data(s, now)},
              {"queueId", s.lobby ? (*s.lobby)["gameConfig"]["queueId"] : Json(0)},
              {"readyCheck", ready_check_document(s)},
              {"searchState", state},
              {"timeInQueue", in_queue}};
}

// The stored lobby with what the client adds on reading: the running penalty's restriction.
Json lobby_document(const State& s, Clock::time_point now) {
  // Works on a copy, so the restriction never enters the stored lobby and is gone from the next
  // read once the penalty runs out. The caller has to make sure a lobby exists.
  Json lobby = *s.lobby;
  lobby["restrictions"] = lobby_restrictions(s, now);
  return lobby;
}

}  // namespace

void add_lobby_routes(Router& router) {
  router.add("GET", "/lol-lobby/v2/lobby", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!sim.state.lobby) return error_reply(404, "LOBBY_NOT_FOUND");
    return json_reply(200, lobby_document(sim.state, Clock::now()));
  });
  router.add("POST", "/lol-lobby/v2/lobby", [](Sim& sim, const Call& call) {
    if (!call.json.is_object() || !call.json.contains("queueId") ||
        !call.json["queueId"].is_number_integer()) {
      return error_reply(400, "Invalid lobby request: queueId must be an integer");
    }
    const std::int64_t queue = call.json["queueId"].get<std::int64_t>();
    std::lock_guard lock(sim.mutex);
    // Zero and negative ids are refused with 500, whereas a queueId that is missing or not an
    // integer gets 400.
    if (queue <= 0) return error_reply(500, "INVALID_QUEUE_ID: " + std::to_string(queue));
    if (!lobby_can_change(sim.state.phase))
      return error_reply(500, "Cannot create a lobby during " + sim.state.phase);
    sim.state.lobby = make_lobby(sim.state, queue);
    // The lobby is stored before the phase changes, so the state never says Lobby without one.
    enter_phase(sim.state, "Lobby", Clock::now());
    return json_reply(200, lobby_document(sim.state, Clock::now()));
  });
  router.add("DELETE", "/lol-lobby/v2/lobby", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    // Leaving during a phase that forbids it gives the same 404 as having no lobby.
    if (!sim.state.lobby || !lobby_can_change(sim.state.phase))
      return error_reply(404, "LOBBY_NOT_FOUND");
    enter_phase(sim.state, "None", Clock::now());
    return no_content();
  });

  router.add("GET", "/lol-lobby/v2/lobby/matchmaking/search", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    // One time is used for the check and the document, so the penalty cannot run out between them
    // and leave an answer with neither a search nor an error.
    const auto now = Clock::now();
    // Outside the queue there is no search, unless a penalty's error is there to be shown.
    if (!sim.state.searching && !penalty_remaining(sim.state, now))
      return error_reply(404, "No active matchmaking search");
    return json_reply(200, search_document(sim.state, now));
  });
  router.add("POST", "/lol-lobby/v2/lobby/matchmaking/search", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!sim.state.lobby) return error_reply(404, "LOBBY_NOT_FOUND");
    if (sim.state.phase != "Lobby")
      return error_reply(500, "Cannot start matchmaking during " + sim.state.phase);
    // The penalty blocks the search until it has run out. Seconds are rounded up, so 0.2 left
    // reads as 1 and the message never says 0.
    if (const auto left = penalty_remaining(sim.state, Clock::now())) {
      return error_reply(400, "Matchmaking refused: " + sim.state.penalty->type + ", " +
                                  std::to_string(static_cast<std::int64_t>(std::ceil(*left))) +
                                  " seconds remaining");
    }
    enter_phase(sim.state, "Matchmaking", Clock::now());
    return no_content();
  });
  router.add("DELETE", "/lol-lobby/v2/lobby/matchmaking/search", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    // Cancelling without a search changes nothing and still answers 204, so the request can be
    // repeated.
    if (sim.state.searching) enter_phase(sim.state, "Lobby", Clock::now());
    return no_content();
  });

  router.add("POST", "/lol-lobby/v2/play-again", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    // Narrower than lobby_can_change: None, Lobby and the two failure phases are refused here.
    if (!is_post_game(sim.state.phase))
      return error_reply(500, "Play again is only possible after a game");
    enter_phase(sim.state, "Lobby", Clock::now());
    return no_content();
  });
}

}  // namespace brisvane::lcusim
