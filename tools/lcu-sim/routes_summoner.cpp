// The signed-in player.

#include "router.hpp"

namespace brisvane::lcusim {

void add_summoner_routes(Router& router) {
  router.add("GET", "/lol-summoner/v1/current-summoner", [](Sim& sim, const Call&) {
    // Held until the reply is built, because a control request can replace the summoner document
    // concurrently.
    std::lock_guard lock(sim.mutex);
    return json_reply(200, sim.state.summoner);
  });
}

}  // namespace brisvane::lcusim
