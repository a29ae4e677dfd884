// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { browserTimers } from "../lib/periodic";
import { kPulseStepMs, pulseOpacity, startPulse } from "./pulse";

let visibility: DocumentVisibilityState = "visible";
vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
const turn = (state: DocumentVisibilityState) => {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
};

afterEach(() => {
  vi.useRealTimers();
  visibility = "visible";
});

describe("the watcher's pulse", () => {
  it.each([
    [0, 1],
    [4, 0.35],
    [2, 0.68],
    [6, 0.68],
    [8, 1],
    [-1, 0.84],
  ])("step %i is drawn at opacity %d", (step, opacity) => {
    expect(pulseOpacity(step)).toBe(opacity);
  });

  it("steps four times a second while visible, waits while hidden, and stops when stopped", () => {
    vi.useFakeTimers();
    const dot = document.createElement("span");
    const stop = startPulse(dot, document, browserTimers);
    const opacity = () => Number(dot.style.opacity);
    const seen = [opacity()];
    for (let i = 0; i < 4; ++i) {
      vi.advanceTimersByTime(kPulseStepMs);
      seen.push(opacity());
    }
    expect(seen).toEqual([1, 0.84, 0.68, 0.51, 0.35]);
    turn("hidden");
    vi.advanceTimersByTime(10 * kPulseStepMs);
    expect(opacity()).toBe(0.35);
    turn("visible");
    vi.advanceTimersByTime(kPulseStepMs);
    expect(opacity()).toBe(0.51);
    stop();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(kPulseStepMs);
    expect(opacity()).toBe(0.51);
  });
});
