import { browserTimers, type Timers } from "../lib/periodic";
import { activeProfile, draftStore } from "../state/draft";
import { statusStore, type AutoStatus } from "../state/status";
import { automationStore } from "../state/automation";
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

// Each state stays 650 ms; the run ends as its last state appears, which stays on the status line
// (the button is ready again while the line says the simulation is complete). Returns the stop of
// the run (its pending steps are cancelled and it no longer counts as under way), or null when the
// run was ignored (automation running or a simulation already under way).
export function runSimulation(timers: Timers = browserTimers): (() => void) | null {
  const { simulating } = automationStore.getState();
  if (statusStore.getState().running || simulating) return null;
  const states = simulationStates(activeProfile(draftStore.getState()));
  const pending: unknown[] = [];
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    for (const handle of pending) timers.clearTimeout(handle);
    automationStore.setState({ simulating: false });
  };
  automationStore.setState({ simulating: true });
  statusStore.getState().beginSimulation(states[0] as AutoStatus);
  const later = states.slice(1);
  later.forEach((status, i) => {
    pending.push(
      timers.setTimeout(
        () => {
          // A real run started meanwhile owns the status line, and this run ends; a refusal or
          // an engine event shown meanwhile keeps the line.
          if (statusStore.getState().running) return stop();
          statusStore.getState().simulationStep(status);
          if (i === later.length - 1) stop();
        },
        kSimulationStepMs * (i + 1),
      ),
    );
  });
  return stop;
}
