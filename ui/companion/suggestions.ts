import { counterRow } from "./counter-table";

// The pure rules behind the ban chips, the threat rows and the rank texts.

export interface Threat {
  champion: string;
  games_vs: number;
  losses: number;
  win_rate: number; // 0–1
  reason: string;
}

export interface CounterInputs {
  pick: string;
  backupPick: string;
  ban: string;
  backupBan: string;
  queueHasBans: boolean;
}

export const kSuggestedChips = 3;
const kCandidates = 5;

// The counter chips for the current plan. `previous` is kept for a queue without bans (the chips
// are hidden there anyway), so switching queues back and forth does not flicker them.
export function counterSuggestions(inputs: CounterInputs, previous: readonly string[]): string[] {
  const { pick, backupPick, ban, backupBan } = inputs;
  if (pick === "" && backupPick === "") return [];
  if (!inputs.queueHasBans) return [...previous];
  const excluded = new Set([ban, backupBan, pick, backupPick].filter((n) => n !== ""));
  const taken: string[] = [];
  for (const name of [...counterRow(pick), ...counterRow(backupPick)]) {
    if (taken.length >= kCandidates) break;
    if (excluded.has(name)) continue;
    excluded.add(name);
    taken.push(name);
  }
  return taken.slice(0, kSuggestedChips);
}

export interface ReasonInputs {
  threats: readonly Threat[];
  counters: readonly string[];
  pickLabel: string; // primary pick, or backup pick
  bans: readonly string[]; // the three ban slots
}

export function reasonLine(champion: string, inputs: ReasonInputs): string {
  const threat = inputs.threats.find((t) => t.champion === champion);
  if (threat) {
    return threat.games_vs >= 3
      ? `Personal threat: ${threat.losses}/${threat.games_vs} losses`
      : `Early personal data: ${threat.games_vs} games`;
  }
  if (inputs.counters.includes(champion)) return `Counter pick vs ${inputs.pickLabel}`;
  if (inputs.bans.includes(champion)) return "Saved in your draft plan";
  return "Manual ban";
}

export type BanSlot = "ban_champ" | "ban_backup" | "ban_third";

// Where an accepted chip goes: the first empty ban slot, or nowhere when all three are filled.
export function chipTargetSlot(bans: Record<BanSlot, string>): BanSlot | null {
  for (const slot of ["ban_champ", "ban_backup", "ban_third"] as const) {
    if (bans[slot] === "") return slot;
  }
  return null;
}

// A personal threat accepted from the ban-list card fills only the first two ban slots.
export function threatTargetSlot(bans: Record<BanSlot, string>): BanSlot | null {
  if (bans.ban_champ === "") return "ban_champ";
  return bans.ban_backup === "" ? "ban_backup" : null;
}

export function threatStrength(gamesVs: number): "strong" | "emerging" | "early" {
  if (gamesVs >= 3) return "strong";
  return gamesVs === 2 ? "emerging" : "early";
}

// The text colour of a win rate in per cent: a clear threat red, a slight one orange.
export function winRateTone(percent: number): "red" | "orange" | "muted" {
  if (percent < 40) return "red";
  return percent < 50 ? "orange" : "muted";
}

// The name and tag of a pasted "Name#Tag": the text up to the first "#" and the text between the
// first and any second "#", both trimmed. Null when the text holds no "#".
export function splitRiotId(text: string): { name: string; tag: string } | null {
  const trimmed = text.trim();
  const parts = trimmed.split("#");
  if (parts.length < 2) return null;
  return { name: (parts[0] ?? "").trim(), tag: (parts[1] ?? "").trim() };
}

// The status line of the ban-list card is red when it reads like a problem.
export function isProblemMessage(message: string): boolean {
  const lower = message.toLowerCase();
  return lower.includes("error") || lower.includes("enter") || lower.includes("set a pick");
}
