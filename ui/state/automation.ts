import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

// The automation's controls as the page holds them: the options sent at the next start, the
// pending match and the flags of a start on its way. The status line, the running flag and the
// log are the status store's (status.ts); start and stop (dashboard/automation.ts) write to it.

export interface AutomationOptions {
  autoAccept: boolean;
  acceptMode: "instant" | "slow";
  playAgain: boolean;
  autoLockDelay: number; // whole seconds, 0..20
  soundEffects: boolean;
}

export const kDefaultOptions: AutomationOptions = {
  autoAccept: false,
  acceptMode: "instant",
  playAgain: false,
  autoLockDelay: 0,
  soundEffects: true,
};

// A start with a ban remembers what was played, so the post-game result can be matched to it.
export interface PendingMatch {
  startedAt: number;
  queueId: number;
  pick: string;
  ban: string;
}

export interface AutomationState {
  options: AutomationOptions;
  clearLogOnStart: boolean; // ticked in the Debug Log
  pendingMatch: PendingMatch | null;
  simulating: boolean;
  // A start or stop is on its way: a second press is ignored, so a double click cannot send a
  // stop behind a start the engine has not begun yet.
  commandInFlight: boolean;
}

export const automationStore = createStore<AutomationState>()(() => ({
  options: kDefaultOptions,
  clearLogOnStart: false,
  pendingMatch: null,
  simulating: false,
  commandInFlight: false,
}));

export function useAutomation<T>(select: (state: AutomationState) => T): T {
  return useStore(automationStore, select);
}

export function setAutomationOptions(options: Partial<AutomationOptions>): void {
  automationStore.setState((s) => ({ options: { ...s.options, ...options } }));
}
