import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { defaultProfile, draftStore } from "../state/draft";
import { statusStore } from "../state/status";
import { toggleAutomation } from "./automation";
import { automationStore } from "../state/automation";
import { kSimulationStepMs, runSimulation, simulationStates } from "./simulation";
import { freshDashboard } from "../testing/dashboard";

beforeEach(() => {
  freshDashboard();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe("champ-select simulation", () => {
  it("walks six states on the status line, calls nothing and logs nothing", () => {
    const { native } = freshDashboard();
    draftStore.setState({
      profiles: [{ ...defaultProfile(), pick_champ: "Ahri", pick_backup: "Lux", ban_champ: "Zed" }],
    });
    expect(runSimulation()).not.toBeNull();
    const seen = [statusStore.getState().status];
    const underWay = [automationStore.getState().simulating];
    for (let i = 1; i < 6; i++) {
      vi.advanceTimersByTime(kSimulationStepMs);
      seen.push(statusStore.getState().status);
      underWay.push(automationStore.getState().simulating);
    }
    expect(seen.map((s) => [s.phase, s.message])).toEqual([
      ["connecting", "Simulation: validating League connection..."],
      ["champselect", "Simulation: hovering ban Zed."],
      ["champselect", "Simulation: waiting for BAN_PICK phase."],
      ["champselect", "Simulation: locking Zed."],
      ["champselect", "Simulation: hovering Ahri."],
      ["champselect", "Simulation complete: Ahri → Lux."],
    ]);
    expect(seen.every((s) => !s.running)).toBe(true);
    // The run ends as "Simulation complete" appears, and that line stays.
    expect(underWay).toEqual([true, true, true, true, true, false]);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(kSimulationStepMs * 10);
    expect(statusStore.getState().status.message).toBe("Simulation complete: Ahri → Lux.");
    expect(statusStore.getState().entries).toEqual([]);
    expect(native.requests).toEqual([]);
  });

  it("leaves a Start refusal made during it on the status line", async () => {
    const { services } = freshDashboard();
    expect(runSimulation()).not.toBeNull();
    vi.advanceTimersByTime(kSimulationStepMs);
    await toggleAutomation(services); // no primary pick
    vi.advanceTimersByTime(kSimulationStepMs * 6);
    expect(statusStore.getState().status).toEqual({
      running: false,
      message: "Pick a primary champion before starting.",
      phase: "error",
    });
  });

  it("words an empty plan", () => {
    expect(
      simulationStates(defaultProfile())
        .map((s) => s.message)
        .slice(1),
    ).toEqual([
      "Simulation: hovering ban (not configured).",
      "Simulation: waiting for BAN_PICK phase.",
      "Simulation: locking your ban.",
      "Simulation: hovering your primary pick.",
      "Simulation complete: configure a pick chain.",
    ]);
  });

  it("is ignored while the automation runs or another simulation runs", () => {
    statusStore.setState({ running: true });
    expect(runSimulation()).toBeNull();
    statusStore.setState({ running: false });
    expect(runSimulation()).not.toBeNull();
    expect(runSimulation()).toBeNull();
  });

  it.each([
    ["stopped", (stop: () => void) => stop()],
    [
      "overtaken by a real run",
      () => {
        statusStore.getState().show({ running: true, message: "Run", phase: "lobby" }, true);
        vi.advanceTimersByTime(kSimulationStepMs);
      },
    ],
  ])("cancels its pending steps when %s", (_how, end) => {
    draftStore.setState({ profiles: [{ ...defaultProfile(), ban_champ: "Zed" }] });
    const stop = runSimulation();
    vi.advanceTimersByTime(kSimulationStepMs);
    end(stop!);
    expect(vi.getTimerCount()).toBe(0);
    expect(automationStore.getState().simulating).toBe(false);
    const after = statusStore.getState().status;
    vi.advanceTimersByTime(kSimulationStepMs * 10);
    expect(statusStore.getState().status).toBe(after);
    // A new simulation may start at once.
    statusStore.setState({ running: false });
    expect(runSimulation()).not.toBeNull();
  });
});
