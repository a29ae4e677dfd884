#pragma once

// The leaderboard: the player and their friends, ranked by ranked solo/duo standing read live
// from Riot, one player after another with a pause after each so a long friends list stays well
// inside a development key's rate limits.

#include <cstdint>
#include <optional>
#include <string>

#include "riot/friends.hpp"
#include "riot/riot_web.hpp"
#include "util/json_read.hpp"

namespace brisvane::riot {

struct LeaderboardEntry {
  std::string name, tag, region;
  std::string tier = "UNRANKED";
  std::string rank;
  std::int32_t lp = 0, wins = 0, losses = 0;
  float win_rate = 0;
  std::int64_t level = 0;
  std::int64_t profile_icon_id = 29;
  bool is_self = false;
  std::optional<std::string> error;
};

// Tier × 100 + division × 10 + lp ÷ 10; every unranked or unknown tier scores −100 or less.
int leaderboard_score(const LeaderboardEntry& entry);

util::OrderedJson entry_json(const LeaderboardEntry& entry);

struct SelfPlayer {
  std::string name, tag, region;
};

// The command result: {success, message, entries}.
util::OrderedJson fetch_leaderboard(const RiotConfig& config, const std::string& uid,
                                    const std::string& id_token, const SelfPlayer& self);

}  // namespace brisvane::riot
