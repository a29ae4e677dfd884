// The queue list with each queue's availability.

#include "router.hpp"

namespace brisvane::lcusim {

void add_game_queues_routes(Router& router) {
  router.add("GET", "/lol-game-queues/v1/queues", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    return json_reply(200, sim.state.queues);
  });
}

}  // namespace brisvane::lcusim
