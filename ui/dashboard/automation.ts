import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { commands, type ChampionNames, type StartAutomationArgs } from "../bridge";
import { playStatusSounds } from "../sounds";
import { activeProfile, draftStore, queueAt } from "../state/draft";
import { lcuStore } from "../state/lcu";
import { parseAutoStatus, statusStore, type AutoStatus } from "../state/status";
import { smartBanEvents } from "./smart-ban-events";
import {
  championNames,
  choicesOf,
  kDefaultOptions,
  sameChoices,
  startArguments,
  startRefusal,
  type AutomationOptions,
} from "./start-rules";

// The automation as the page sees it: the status line, the running flag, the options sent at
// the next start, and start/stop. The engine is the authority on whether a run is under way;
// every `auto-status` event overrides what the page thought. The events' log is the page's
// status log (state/status.ts), which boot fills; the status line here also shows refusals and
// the simulation, which are not logged.

export const kInitialStatus: AutoStatus = {
  running: false,
  message: "Ready. Configure and press Start.",
  phase: "idle",
};

// A start with a ban remembers what was played, so the post-game result can be matched to it.
export interface PendingMatch {
  startedAt: number;
  queueId: number;
  pick: string;
  ban: string;
}

export interface AutomationState {
  status: AutoStatus;
  running: boolean;
  options: AutomationOptions;
  clearLogOnStart: boolean; // ticked in the Debug Log
  pendingMatch: PendingMatch | null;
  simulating: boolean;
}

export const automationStore = createStore<AutomationState>()(() => ({
  status: kInitialStatus,
  running: false,
  options: kDefaultOptions,
  clearLogOnStart: false,
  pendingMatch: null,
  simulating: false,
}));

export function useAutomation<T>(select: (state: AutomationState) => T): T {
  return useStore(automationStore, select);
}

export type StatusSoundPlayer = (previousPhase: string, status: AutoStatus) => void;

export interface AutomationDeps {
  startAutomation(args: StartAutomationArgs): Promise<unknown>;
  stopAutomation(): Promise<unknown>;
  updateChampions(names: ChampionNames): Promise<unknown>;
  playStatusSounds: StatusSoundPlayer;
  wallClock(): number;
}

let deps: AutomationDeps = {
  startAutomation: commands.startAutomation,
  stopAutomation: commands.stopAutomation,
  updateChampions: commands.updateAutomationChampions,
  playStatusSounds: (previousPhase, status) => void playStatusSounds(previousPhase, status, true),
  wallClock: () => Date.now(),
};

// Tests replace parts of the native side and the speakers with recorders.
export function configureAutomation(next: Partial<AutomationDeps>): void {
  deps = { ...deps, ...next };
}

// One `auto-status` event: it becomes the status and sets the running flag; the tones are
// decided from the phase shown before it.
export function receiveStatus(payload: unknown): void {
  const status = parseAutoStatus(payload);
  if (!status) return;
  const before = automationStore.getState();
  const previousPhase = before.status.phase;
  automationStore.setState({ status, running: status.running });
  if (before.options.soundEffects) {
    try {
      deps.playStatusSounds(previousPhase, status);
    } catch (error) {
      console.error("Sound error:", error);
    }
  }
}

function setStatus(status: AutoStatus, extra: Partial<AutomationState> = {}): void {
  automationStore.setState({ status, ...extra });
}

// A second press while a start or stop is still on its way is ignored, so a double click
// cannot send a stop behind a start the engine has not begun yet.
let commandInFlight = false;

// The start button: stops a run, or checks the plan and starts one.
export async function toggleAutomation(): Promise<void> {
  if (commandInFlight) return;
  commandInFlight = true;
  try {
    await startOrStop();
  } finally {
    commandInFlight = false;
  }
}

async function startOrStop(): Promise<void> {
  const state = automationStore.getState();
  if (state.running) {
    try {
      await deps.stopAutomation();
    } catch {
      // The engine may still be running; the page keeps showing it as running.
      return;
    }
    setStatus(
      { running: false, message: "Stopped.", phase: "idle" },
      {
        running: false,
        pendingMatch: null,
      },
    );
    return;
  }

  const draft = draftStore.getState();
  const queue = queueAt(draft.gameModeIdx);
  const choices = choicesOf(activeProfile(draft));
  const refusal = startRefusal(queue, choices, lcuStore.getState().rankedStatus);
  if (refusal !== null) {
    setStatus({ running: false, message: refusal, phase: "error" });
    return;
  }

  if (state.clearLogOnStart) statusStore.getState().clear();
  setStatus({ running: true, message: "Starting...", phase: "connecting" }, { running: true });
  try {
    await deps.startAutomation(startArguments(queue, choices, state.options));
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    setStatus(
      { running: false, message: `Error: ${text}`, phase: "error" },
      {
        running: false,
        pendingMatch: null,
      },
    );
    return;
  }
  const ban = queue.hasBans ? choices.ban_champ : "";
  smartBanEvents.automationStarted(choices.pick_champ, ban);
  automationStore.setState({
    pendingMatch:
      queue.hasBans && ban !== ""
        ? { startedAt: deps.wallClock(), queueId: queue.queueId, pick: choices.pick_champ, ban }
        : null,
  });
}

export function setAutomationOptions(options: Partial<AutomationOptions>): void {
  automationStore.setState((s) => ({ options: { ...s.options, ...options } }));
}

// While a run is under way every change of the six current choices goes to the engine at once,
// in the order of the changes; failures are ignored (the next change carries all six again).
export function startLiveChoiceUpdates(): () => void {
  return draftStore.subscribe((state, previous) => {
    if (!automationStore.getState().running) return;
    const now = choicesOf(activeProfile(state));
    if (sameChoices(now, choicesOf(activeProfile(previous)))) return;
    deps.updateChampions(championNames(now)).catch(() => {});
  });
}
