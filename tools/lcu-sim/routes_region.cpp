// The Riot client's region and locale.

#include "router.hpp"

namespace brisvane::lcusim {

void add_region_routes(Router& router) {
  router.add("GET", "/riotclient/region-locale", [](Sim& sim, const Call&) {
    std::lock_guard lock(sim.mutex);
    return json_reply(200, sim.state.region);
  });
}

}  // namespace brisvane::lcusim
