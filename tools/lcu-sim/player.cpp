/*
 * Fills the state with the default player or replaces the signed-in one. Match histories are keyed
 * by puuid, so both functions set the summoner first and then use its puuid to file the generated
 * history.
 */
#include "player.hpp"

#include "flow.hpp"
#include "match_history.hpp"
#include "queues.hpp"
#include "ranked.hpp"
#include "summoner.hpp"

namespace brisvane::lcusim {
namespace {

std::int64_t epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void reset_player_data(State& state) {
  state.summoner = default_summoner();
  state.ranked = default_ranked_stats();
  state.region = default_region_locale();
  state.queues = default_game_queues();
  state.notifications = Json::array();
  state.match_histories.clear();
  state.match_histories[state.summoner["puuid"].get<std::string>()] =
      generate_match_history(state.summoner, epoch_ms());
  state.penalty.reset();
}

void switch_account(State& state, const Json& account, Clock::time_point now) {
  enter_phase(state, "None", now);
  state.penalty.reset();
  state.summoner = account_summoner(account);
  const std::string puuid = state.summoner["puuid"].get<std::string>();
  // Switching from one account to another and back finds the first history still held, so its
  // games do not change between visits.
  if (!state.match_histories.contains(puuid))
    state.match_histories[puuid] = generate_match_history(state.summoner, epoch_ms());
}

}  // namespace brisvane::lcusim
