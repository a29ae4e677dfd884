#pragma once

// The personal ban list: the lane opponents who beat the player most often in their recent
// ranked solo games on the champions they mean to play. Match requests go one at a time with a
// pause after each, so one list stays near 16 requests a second.

#include <cstdint>
#include <string>
#include <vector>

#include "riot/riot_web.hpp"
#include "util/json_read.hpp"

namespace brisvane::riot {

struct BanSuggestionRequest {
  std::string summoner_name, tag_line, region;
  std::string pick_champ, pick_backup;
  std::string id_token;
};

struct Suggestion {
  std::string champion;
  std::uint32_t games_vs = 0;
  std::uint32_t losses = 0;
  float win_rate = 0;
  std::string reason;
};

// Counts per opponent (games, wins) to suggestions: ordered, the first five, with reasons.
struct OpponentTally {
  std::uint32_t games = 0;
  std::uint32_t wins = 0;
};
std::vector<Suggestion> rank_opponents(
    const std::vector<std::pair<std::string, OpponentTally>>& tallies);

// The command result: {success, message, suggestions, games_analyzed, summoner_name}.
util::OrderedJson get_ban_suggestions(const RiotConfig& config,
                                      const BanSuggestionRequest& request);

// Forwards a usage event to the companion service, or answers {success, skipped} without a
// request when the player has not allowed analytics. A JSON answer is passed on unchanged.
util::OrderedJson record_smart_ban_event(const RiotConfig& config, const std::string& id_token,
                                         const std::string& uid, const std::string& anonymous_id,
                                         const std::string& event_type, bool analytics_enabled,
                                         const util::Json& payload);

}  // namespace brisvane::riot
