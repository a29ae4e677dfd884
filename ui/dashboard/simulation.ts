import { browserTimers, type Timers } from "../lib/periodic";
import { activeProfile, draftStore } from "../state/draft";
import { statusStore, type AutoStatus } from "../state/status";
import { automationStore } from "./automation";
import { pickChain, type Choices } from "./start-rules";

// A dry run of champion select on the status line only: it shows what the automation would do
// with the current plan, calls nothing, logs nothing and plays nothing.

export const kSimulationStepMs = 650;

export function simulationStates(choices: Choices): AutoStatus[] {
  const state = (phase: string, message: string): AutoStatus => ({
    running: false,
    message,
    phase,
  });
  const picks = pickChain(choices);
  return [
    state("connecting", "Simulation: validating League connection..."),
    state("champselect", `Simulation: hovering ban ${choices.ban_champ || "(not configured)"}.`),
    state("champselect", "Simulation: waiting for BAN_PICK phase."),
    state("champselect", `Simulation: locking ${choices.ban_champ || "your ban"}.`),
    state("champselect", `Simulation: hovering ${choices.pick_champ || "your primary pick"}.`),
    state(
      "champselect",
      `Simulation complete: ${picks.length > 0 ? picks.join(" → ") : "configure a pick chain"}.`,
    ),
  ];
}

// Each state stays 650 ms; the last one stays on the status line after the run ends. Returns
// false when the run was ignored (automation running or a simulation already under way).
export function runSimulation(timers: Timers = browserTimers): boolean {
  const { simulating } = automationStore.getState();
  if (statusStore.getState().running || simulating) return false;
  const states = simulationStates(activeProfile(draftStore.getState()));
  automationStore.setState({ simulating: true });
  statusStore.getState().beginSimulation(states[0] as AutoStatus);
  states.slice(1).forEach((status, i) => {
    timers.setTimeout(
      // A real run, a refusal or an engine event shown meanwhile keeps the line.
      () => statusStore.getState().simulationStep(status),
      kSimulationStepMs * (i + 1),
    );
  });
  timers.setTimeout(
    () => automationStore.setState({ simulating: false }),
    kSimulationStepMs * states.length,
  );
  return true;
}
