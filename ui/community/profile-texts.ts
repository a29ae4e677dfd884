import type { RankRecord } from "../bridge";

// "<wins>W <losses>L - <p>%" for the solo queue, "<wins>W <losses>L" for flex, or
// "No ranked games" when the queue has none.
export function recordText(entry: RankRecord | null, withRate: boolean): string {
  const games = entry ? entry.wins + entry.losses : 0;
  if (!entry || games === 0) return "No ranked games";
  const base = `${entry.wins}W ${entry.losses}L`;
  return withRate ? `${base} - ${Math.round((entry.wins / games) * 100)}%` : base;
}

export function percentOf(wins: number, games: number): number {
  return games > 0 ? Math.round((wins / games) * 100) : 0;
}
