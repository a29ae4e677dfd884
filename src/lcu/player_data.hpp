#pragma once

// The signed-in player's data, read afresh from the League client on every call: the page polls
// these while the client runs. Each answers a fixed record or the failure text for the page.

#include <string>

#include "lcu/dodge_penalty.hpp"
#include "lcu/lcu_connector.hpp"
#include "lcu/player_rules.hpp"
#include "util/result.hpp"

namespace brisvane::lcu {

using PlayerDataResult = util::Result<OrderedJson, std::string>;

inline constexpr const char* kClientNotFound = "League Client not found";
inline constexpr const char* kProfileNotReady = "Riot profile is not ready yet";
inline constexpr const char* kQueuesUnreadable = "Could not read League queues";
inline constexpr const char* kQueuesNotAList = "League queues response was not a list";

// {puuid, game_name, tag_line, display_name, summoner_level, profile_icon_id, region, solo, flex,
// recent_champions, recent_wins, recent_losses}.
PlayerDataResult get_riot_profile(const LcuConnector& connector);

// {solo, flex, checked}: whether the solo (420) and flex (440) queues are open.
PlayerDataResult get_ranked_queue_status(const LcuConnector& connector);

// The most recent completed game of the player, or null.
PlayerDataResult get_latest_completed_match_result(const LcuConnector& connector);

}  // namespace brisvane::lcu
