// Game-flow phase and the ready check.

#include "flow.hpp"
#include "router.hpp"

namespace brisvane::lcusim {

void add_gameflow_routes(Router& router) {
  router.add("GET", "/lol-gameflow/v1/gameflow-phase", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    return json_reply(200, sim.state.phase);
  });
  router.add("GET", "/lol-matchmaking/v1/ready-check", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (!sim.state.searching) return error_reply(404, "Not attached to a matchmaking queue.");
    return json_reply(200, ready_check_document(sim.state));
  });
  router.add("POST", "/lol-matchmaking/v1/ready-check/accept", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    auto& rc = sim.state.ready_check;
    if (sim.state.phase != "ReadyCheck" || !rc)
      return error_reply(500, "No ready check in progress");
    // Accepting again changes nothing: champion select follows the first accept.
    if (rc->player_response != "Accepted") {
      rc->player_response = "Accepted";
      rc->answered = Clock::now();
    }
    return no_content();
  });
  router.add("POST", "/lol-matchmaking/v1/ready-check/decline", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    if (sim.state.phase != "ReadyCheck" || !sim.state.ready_check)
      return error_reply(500, "No ready check in progress");
    // Declining keeps the player in the queue; the next match is found later.
    enter_phase(sim.state, "Matchmaking", Clock::now());
    return no_content();
  });
}

}  // namespace brisvane::lcusim
