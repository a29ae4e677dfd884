// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { browserTimers } from "../lib/periodic";
import { kPulseOpacities, kPulseStepMs, pulseOpacity, startPulse } from "./pulse";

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
    [0, 0.99],
    [1, 0.67],
    [2, 0.35],
    [3, 0.67],
    [4, 0.99],
    [-1, 0.67],
  ])("step %i is drawn at opacity %d", (step, opacity) => {
    expect(pulseOpacity(step)).toBe(opacity);
  });

  // An opaque step would give the dot a layer of its own and take it away again each cycle,
  // which repaints far more than the dot.
  it("never draws the dot fully opaque nor invisible", () => {
    for (const opacity of kPulseOpacities) {
      expect(opacity).toBeLessThan(1);
      expect(opacity).toBeGreaterThan(0);
    }
  });

  it("steps while visible, waits while hidden, and stops when stopped", () => {
    vi.useFakeTimers();
    const dot = document.createElement("span");
    const stop = startPulse(dot, document, browserTimers);
    const opacity = () => Number(dot.style.opacity);
    const seen = [opacity()];
    for (let i = 0; i < 4; ++i) {
      vi.advanceTimersByTime(kPulseStepMs);
      seen.push(opacity());
    }
    expect(seen).toEqual([0.99, 0.67, 0.35, 0.67, 0.99]);
    vi.advanceTimersByTime(kPulseStepMs);
    turn("hidden");
    vi.advanceTimersByTime(10 * kPulseStepMs);
    expect(opacity()).toBe(0.67);
    turn("visible");
    vi.advanceTimersByTime(kPulseStepMs);
    expect(opacity()).toBe(0.35);
    stop();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(kPulseStepMs);
    expect(opacity()).toBe(0.35);
  });
});
