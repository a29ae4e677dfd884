import type { ChampionNames, StartAutomationArgs } from "../bridge";
import type { AutomationOptions } from "../state/automation";
import {
  isQueueDown,
  kChoiceSlots,
  type ChoiceSlot,
  type QueueOption,
  type RankedAvailability,
} from "../state/draft";

// What a start needs and what it sends: the refusals checked before anything is called, and the
// arguments of the automation commands built from the draft plan and the options.

export type Choices = Record<ChoiceSlot, string>;

// The refusal shown as the status line, or null when the start may go ahead. The checks run in
// this order, so a plan missing both a pick and a ban is told about the pick first.
export function startRefusal(
  queue: QueueOption,
  choices: Choices,
  ranked: RankedAvailability,
): string | null {
  if (choices.pick_champ === "") return "Pick a primary champion before starting.";
  if (queue.hasBans && choices.ban_champ === "")
    return "Choose a primary ban before starting this mode.";
  if (isQueueDown(queue, ranked))
    return `${queue.label} is down in League right now. Pick another mode or try again later.`;
  return null;
}

export function championNames(choices: Choices): ChampionNames {
  return {
    pickChamp: choices.pick_champ,
    pickChampBackup: choices.pick_backup,
    pickChampThird: choices.pick_third,
    banChamp: choices.ban_champ,
    banChampBackup: choices.ban_backup,
    banChampThird: choices.ban_third,
  };
}

// A queue without bans sends no bans, and an instant-lock queue locks at once whatever the
// configured delay.
export function startArguments(
  queue: QueueOption,
  choices: Choices,
  options: AutomationOptions,
): StartAutomationArgs {
  const names = championNames(choices);
  if (!queue.hasBans) {
    names.banChamp = "";
    names.banChampBackup = "";
    names.banChampThird = "";
  }
  return {
    queueId: queue.queueId,
    ...names,
    autoAccept: options.autoAccept,
    acceptMode: options.acceptMode,
    playAgain: options.playAgain,
    autoLockDelay: queue.instantLock ? 0 : clampLockDelay(options.autoLockDelay),
  };
}

// The native side rejects a negative or fractional delay, so a stray value never reaches it.
export function clampLockDelay(seconds: number): number {
  if (!Number.isFinite(seconds)) return 0;
  return Math.min(20, Math.max(0, Math.round(seconds)));
}

export function choicesOf(profile: Choices): Choices {
  return {
    pick_champ: profile.pick_champ,
    pick_backup: profile.pick_backup,
    pick_third: profile.pick_third,
    ban_champ: profile.ban_champ,
    ban_backup: profile.ban_backup,
    ban_third: profile.ban_third,
  };
}

export function sameChoices(a: Choices, b: Choices): boolean {
  return kChoiceSlots.every((slot) => a[slot] === b[slot]);
}

export const pickChain = (c: Choices) =>
  [c.pick_champ, c.pick_backup, c.pick_third].filter(Boolean);
export const banChain = (c: Choices) => [c.ban_champ, c.ban_backup, c.ban_third].filter(Boolean);
