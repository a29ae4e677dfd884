// The client's notifications (queue penalties among them when a test puts them there).

#include "router.hpp"

namespace brisvane::lcusim {

void add_notifications_routes(Router& router) {
  router.add("GET", "/lol-notifications/v1/notifications", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    return json_reply(200, sim.state.notifications);
  });
}

}  // namespace brisvane::lcusim
