#pragma once

// The signed-in player's data as a whole: the defaults a fresh simulator reports, and signing in
// another account. Called with the state's lock held.

#include "state.hpp"

namespace brisvane::lcusim {

// The default summoner, ranked standing, region, queue list, no notifications, a generated match
// history for the default summoner and no penalty.
void reset_player_data(State& state);

// Signs in the account `account` describes (an object with a non-empty `puuid` text; other
// summoner fields optional). The client goes back to phase None, the old account's penalty goes,
// and the new puuid gets a generated match history unless one is already held for it. Ranked
// standing, region, queues and notifications stay.
void switch_account(State& state, const Json& account, Clock::time_point now);

}  // namespace brisvane::lcusim
