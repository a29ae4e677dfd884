// Game data assets.

#include "champions.hpp"
#include "router.hpp"

namespace brisvane::lcusim {

// The handler ignores the simulator and takes no lock, because it reads nothing from the state.
void add_game_data_routes(Router& router) {
  router.add("GET", "/lol-game-data/assets/v1/champion-summary.json",
             [](Sim&, const Call&) { return json_reply(200, champion_summary()); });
}

}  // namespace brisvane::lcusim
