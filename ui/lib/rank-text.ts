import type { RankRecord } from "../bridge";

// A ranked record as the profile, the leaderboard and the smart-ban events spell it.

export function capitalised(tier: string): string {
  return tier.charAt(0).toUpperCase() + tier.slice(1).toLowerCase();
}

export function rankText(entry: RankRecord | null | undefined): string {
  if (!entry || entry.tier === "" || entry.tier.toUpperCase() === "UNRANKED") return "Unranked";
  const division = entry.division ? ` ${entry.division}` : "";
  return `${capitalised(entry.tier)}${division} - ${entry.league_points} LP`;
}
