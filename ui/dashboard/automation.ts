import type { Services } from "../services/services";
import { automationStore } from "../state/automation";
import { activeProfile, draftStore, queueAt } from "../state/draft";
import { lcuStore } from "../state/lcu";
import { statusStore } from "../state/status";
import { smartBanEvents } from "../services/smart-ban-events";
import { championNames, choicesOf, sameChoices, startArguments, startRefusal } from "./start-rules";

// Start, stop and the live choice updates: what the automation's controls do. The options, the
// pending match and the flags are the automation store's (state/automation.ts).

type AutomationServices = Pick<Services, "commands" | "clock" | "smartBan">;

// The start button: stops a run, or checks the plan and starts one.
export async function toggleAutomation(services: AutomationServices): Promise<void> {
  if (automationStore.getState().commandInFlight) return;
  automationStore.setState({ commandInFlight: true });
  try {
    await startOrStop(services);
  } finally {
    automationStore.setState({ commandInFlight: false });
  }
}

async function startOrStop(services: AutomationServices): Promise<void> {
  const status = statusStore.getState();
  if (status.running) {
    try {
      await services.commands.stopAutomation();
    } catch {
      // The engine may still be running; the page keeps showing it as running.
      return;
    }
    statusStore.getState().show({ running: false, message: "Stopped.", phase: "idle" }, false);
    automationStore.setState({ pendingMatch: null });
    return;
  }

  const draft = draftStore.getState();
  const queue = queueAt(draft.gameModeIdx);
  const choices = choicesOf(activeProfile(draft));
  const refusal = startRefusal(queue, choices, lcuStore.getState().rankedStatus);
  if (refusal !== null) {
    statusStore.getState().refuse(refusal);
    return;
  }

  const { options, clearLogOnStart } = automationStore.getState();
  if (clearLogOnStart) statusStore.getState().clear();
  statusStore.getState().show({ running: true, message: "Starting...", phase: "connecting" }, true);
  try {
    await services.commands.startAutomation(startArguments(queue, choices, options));
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    statusStore
      .getState()
      .show({ running: false, message: `Error: ${text}`, phase: "error" }, false);
    automationStore.setState({ pendingMatch: null });
    return;
  }
  const ban = queue.hasBans ? choices.ban_champ : "";
  smartBanEvents.automationStarted(services.smartBan, choices.pick_champ, ban);
  automationStore.setState({
    pendingMatch:
      queue.hasBans && ban !== ""
        ? { startedAt: services.clock(), queueId: queue.queueId, pick: choices.pick_champ, ban }
        : null,
  });
}

// One `auto-status` event: the status store takes it; the tones are decided from the phase
// shown before it.
export function receiveStatus(
  services: Pick<Services, "clock" | "playStatusSounds">,
  payload: unknown,
): void {
  const previousPhase = statusStore.getState().status.phase;
  const status = statusStore.getState().receive(payload, services.clock());
  if (!status || !automationStore.getState().options.soundEffects) return;
  try {
    services.playStatusSounds(previousPhase, status);
  } catch (error) {
    console.error("Sound error:", error);
  }
}

// While a run is under way every change of the six current choices goes to the engine at once,
// in the order of the changes; failures are ignored (the next change carries all six again).
export function startLiveChoiceUpdates(services: Pick<Services, "commands">): () => void {
  return draftStore.subscribe((state, previous) => {
    if (!statusStore.getState().running) return;
    const now = choicesOf(activeProfile(state));
    if (sameChoices(now, choicesOf(activeProfile(previous)))) return;
    services.commands.updateAutomationChampions(championNames(now)).catch(() => {});
  });
}
