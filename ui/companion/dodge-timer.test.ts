import { beforeEach, describe, expect, it } from "vitest";

import { createMemoryBackend, installStorageBackend, storage } from "../storage/local";
import {
  automaticTimer,
  dodgeTimerStore,
  kLongTimer,
  kShortTimer,
  progressPercent,
  remainingText,
  restoredTimer,
  type DodgeTimer,
} from "./dodge-timer";

const kNow = 1_700_000_000_000;

beforeEach(() => {
  installStorageBackend(createMemoryBackend());
  dodgeTimerStore.setState(dodgeTimerStore.getInitialState(), true);
});

describe("dodge timer texts", () => {
  it.each([
    [0, "0s"],
    [59, "59s"],
    [60, "1m 00s"],
    [725, "12m 05s"],
    [1800, "30m 00s"],
  ])("%i seconds reads %s", (seconds, text) => {
    expect(remainingText(seconds)).toBe(text);
  });

  const timer = (over: Partial<DodgeTimer>): DodgeTimer => ({
    seconds: 0,
    penalty: 0,
    firstDodge: false,
    totalSeconds: 0,
    automatic: false,
    reason: "",
    ...over,
  });
  it.each([
    [timer({ seconds: 720, totalSeconds: 1800 }), 60],
    [timer({ seconds: 180, firstDodge: true }), 50],
    [timer({ seconds: 900 }), 50],
    [timer({ seconds: 500, totalSeconds: 400 }), -25],
  ])("progress of %o is %d%%", (t, percent) => {
    expect(progressPercent(t)).toBeCloseTo(percent);
  });
});

describe("manual timers", () => {
  it("restores a 30-minute timer with 12 minutes left at 60%", () => {
    dodgeTimerStore.getState().startManual(kLongTimer, kNow);
    expect(storage.dodgeTimer.get()).toEqual({
      end: kNow + 1800_000,
      penalty: 10,
      firstDodge: false,
    });
    dodgeTimerStore.setState({ timer: null });
    dodgeTimerStore.getState().restore(kNow + 18 * 60_000);
    const timer = dodgeTimerStore.getState().timer!;
    expect(remainingText(timer.seconds)).toBe("12m 00s");
    expect(progressPercent(timer)).toBeCloseTo(60);
  });

  it("removes an expired stored timer at start", () => {
    dodgeTimerStore.getState().startManual(kShortTimer, kNow);
    dodgeTimerStore.setState({ timer: null });
    dodgeTimerStore.getState().restore(kNow + 361_000);
    expect(dodgeTimerStore.getState().timer).toBeNull();
    expect(storage.dodgeTimer.get()).toBeNull();
    expect(restoredTimer({ end: kNow, penalty: 6, firstDodge: true }, kNow)).toBeNull();
  });

  it("ends when the countdown reaches one second and forgets the stored timer", () => {
    dodgeTimerStore.getState().startManual(kShortTimer, kNow);
    dodgeTimerStore.setState((s) => ({ timer: { ...s.timer!, seconds: 3 } }));
    dodgeTimerStore.getState().tick();
    expect(dodgeTimerStore.getState().timer?.seconds).toBe(2);
    dodgeTimerStore.getState().tick();
    expect(dodgeTimerStore.getState().timer).toBeNull();
    expect(storage.dodgeTimer.get()).toBeNull();
  });
});

describe("automatic timers", () => {
  it.each([
    ["inactive", { active: false, connected: true, seconds: 300 }],
    ["no seconds", { active: true, connected: true }],
    ["negative seconds", { active: true, connected: true, seconds: -5 }],
  ])("ignores an answer that is %s", (_, answer) => {
    expect(automaticTimer(answer, null, kNow, 0)).toBeUndefined();
  });

  it("derives the timer from the answer", () => {
    expect(
      automaticTimer(
        { active: true, connected: true, seconds: 299.7, totalSeconds: 360 },
        null,
        kNow,
        0,
      ),
    ).toEqual({
      seconds: 299,
      penalty: 0,
      firstDodge: true,
      totalSeconds: 360,
      automatic: true,
      reason: "Riot queue restriction",
    });
    expect(
      automaticTimer(
        { active: true, connected: true, seconds: 900, reason: "Leaver" },
        null,
        kNow,
        0,
      ),
    ).toMatchObject({ seconds: 900, firstDodge: false, totalSeconds: 900, reason: "Leaver" });
  });

  it("replaces a manual timer and its stored form", () => {
    dodgeTimerStore.getState().startManual(kShortTimer, kNow);
    dodgeTimerStore.getState().receive({ active: true, connected: true, seconds: 100 }, kNow);
    expect(dodgeTimerStore.getState().timer).toMatchObject({ automatic: true, seconds: 100 });
    expect(storage.dodgeTimer.get()).toBeNull();
  });

  it("stays dismissed for the same restriction, and shows a longer new one", () => {
    const store = dodgeTimerStore.getState();
    store.receive({ active: true, connected: true, seconds: 300 }, kNow);
    store.dismiss(kNow);
    expect(dodgeTimerStore.getState().timer).toBeNull();
    // Three polls later the same restriction has 9 s less to go.
    store.receive({ active: true, connected: true, seconds: 291 }, kNow + 9_000);
    expect(dodgeTimerStore.getState().timer).toBeNull();
    store.receive({ active: true, connected: true, seconds: 1500 }, kNow + 12_000);
    expect(dodgeTimerStore.getState().timer).toMatchObject({ seconds: 1500, automatic: true });
  });
});
