import type { LeaderboardEntry } from "../bridge";

// A ranked leaderboard row (Gold II, 10 wins and 8 losses), changed where a test says.
export const entry = (over: Partial<LeaderboardEntry>): LeaderboardEntry => ({
  name: "Quill",
  tag: "EUW",
  region: "euw1",
  level: 100,
  profile_icon_id: 29,
  tier: "GOLD",
  rank: "II",
  lp: 40,
  wins: 10,
  losses: 8,
  win_rate: 0.56,
  is_self: false,
  ...over,
});
