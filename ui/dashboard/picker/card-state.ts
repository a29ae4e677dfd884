import type { ChoiceSlot } from "../../state/draft";
import type { Choices } from "../start-rules";
import type { CardBadge } from "./ChampionCard";

const kBadgeSlots: readonly [ChoiceSlot, CardBadge][] = [
  ["pick_champ", "P1"],
  ["pick_backup", "P2"],
  ["pick_third", "P3"],
  ["ban_champ", "B1"],
  ["ban_backup", "B2"],
  ["ban_third", "B3"],
];

export interface CardState {
  badge: CardBadge | null;
  picked: boolean;
  banned: boolean;
  covered: boolean;
}

// What a card shows for the current choices: the first slot it fills names its badge, and a
// champion in a slot of the other kind than the target cannot be chosen (a champion may still
// stand in several slots of the same kind).
export function cardState(name: string, choices: Choices, target: ChoiceSlot | null): CardState {
  const badge = kBadgeSlots.find(([slot]) => choices[slot] === name)?.[1] ?? null;
  const picked =
    choices.pick_champ === name || choices.pick_backup === name || choices.pick_third === name;
  const banned =
    choices.ban_champ === name || choices.ban_backup === name || choices.ban_third === name;
  const targetIsBan = target !== null && target.startsWith("ban_");
  const covered = target !== null && (targetIsBan ? picked : banned);
  return { badge, picked, banned, covered };
}
