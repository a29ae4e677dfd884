// Ranked standing of the signed-in player.

#include "router.hpp"

namespace brisvane::lcusim {

void add_ranked_routes(Router& router) {
  router.add("GET", "/lol-ranked/v1/current-ranked-stats", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    return json_reply(200, sim.state.ranked);
  });
}

}  // namespace brisvane::lcusim
