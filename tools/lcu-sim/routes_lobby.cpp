// Lobby, matchmaking search and play-again.

#include "flow.hpp"
#include "router.hpp"

namespace brisvane::lcusim {

namespace {

bool lobby_can_change(const std::string& phase) {
  return phase == "None" || phase == "Lobby" || phase == "EndOfGame" || phase == "PreEndOfGame" ||
         phase == "WaitingForStats" || phase == "TerminatedInError" || phase == "FailedToLaunch";
}

bool is_post_game(const std::string& phase) {
  return phase == "EndOfGame" || phase == "PreEndOfGame" || phase == "WaitingForStats";
}

Json search_document(const State& s) {
  const double in_queue =
      s.searching ? std::chrono::duration<double>(Clock::now() - s.search_started).count() : 0.0;
  const char* state = !s.searching ? "Invalid" : s.phase == "ReadyCheck" ? "Found" : "Searching";
  return Json{{"dodgeData", {{"dodgerId", 0}, {"state", "Invalid"}}},
              {"errors", Json::array()},
              {"estimatedQueueTime", 93.5},
              {"isCurrentlyInQueue", s.searching},
              {"lobbyId", ""},
              {"lowPriorityData",
               {{"bustedLeaverAccessToken", ""},
                {"penalizedSummonerIds", Json::array()},
                {"penaltyTime", 0.0},
                {"penaltyTimeRemaining", 0.0},
                {"reason", ""}}},
              {"queueId", s.lobby ? (*s.lobby)["gameConfig"]["queueId"] : Json(0)},
              {"readyCheck", ready_check_document(s)},
              {"searchState", state},
              {"timeInQueue", in_queue}};
}

}  // namespace

void add_lobby_routes(Router& router) {
  router.add("GET", "/lol-lobby/v2/lobby", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!sim.state.lobby) return error_reply(404, "LOBBY_NOT_FOUND");
    return json_reply(200, *sim.state.lobby);
  });
  router.add("POST", "/lol-lobby/v2/lobby", [](Sim& sim, const Call& call) {
    if (!call.json.is_object() || !call.json.contains("queueId") ||
        !call.json["queueId"].is_number_integer()) {
      return error_reply(400, "Invalid lobby request: queueId must be an integer");
    }
    const std::int64_t queue = call.json["queueId"].get<std::int64_t>();
    std::lock_guard lock(sim.mutex);
    if (queue <= 0) return error_reply(500, "INVALID_QUEUE_ID: " + std::to_string(queue));
    if (!lobby_can_change(sim.state.phase))
      return error_reply(500, "Cannot create a lobby during " + sim.state.phase);
    sim.state.lobby = make_lobby(sim.state, queue);
    enter_phase(sim.state, "Lobby", Clock::now());
    return json_reply(200, *sim.state.lobby);
  });
  router.add("DELETE", "/lol-lobby/v2/lobby", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!sim.state.lobby || !lobby_can_change(sim.state.phase))
      return error_reply(404, "LOBBY_NOT_FOUND");
    enter_phase(sim.state, "None", Clock::now());
    return no_content();
  });

  router.add("GET", "/lol-lobby/v2/lobby/matchmaking/search", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!sim.state.lobby) return error_reply(404, "LOBBY_NOT_FOUND");
    return json_reply(200, search_document(sim.state));
  });
  router.add("POST", "/lol-lobby/v2/lobby/matchmaking/search", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!sim.state.lobby) return error_reply(404, "LOBBY_NOT_FOUND");
    if (sim.state.phase != "Lobby")
      return error_reply(500, "Cannot start matchmaking during " + sim.state.phase);
    enter_phase(sim.state, "Matchmaking", Clock::now());
    return no_content();
  });
  router.add("DELETE", "/lol-lobby/v2/lobby/matchmaking/search", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (sim.state.searching) enter_phase(sim.state, "Lobby", Clock::now());
    return no_content();
  });

  router.add("POST", "/lol-lobby/v2/play-again", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!is_post_game(sim.state.phase))
      return error_reply(500, "Play again is only possible after a game");
    enter_phase(sim.state, "Lobby", Clock::now());
    return no_content();
  });
}

}  // namespace brisvane::lcusim
