// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { kPageHiddenAttribute, pauseMotionWhileHidden } from "./motion";

let visibility: DocumentVisibilityState = "visible";
vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);

const turn = (state: DocumentVisibilityState) => {
  visibility = state;
  document.dispatchEvent(new Event("visibilitychange"));
};
const paused = () => document.documentElement.hasAttribute(kPageHiddenAttribute);

let stop = () => {};
afterEach(() => {
  stop();
  visibility = "visible";
  document.documentElement.removeAttribute(kPageHiddenAttribute);
});

describe("motion while the page is hidden", () => {
  it("pauses on hiding and resumes on showing, from the state the page starts in", () => {
    visibility = "hidden";
    stop = pauseMotionWhileHidden(document);
    expect(paused()).toBe(true);
    const seen = (["visible", "hidden", "hidden", "visible"] as const).map((state) => {
      turn(state);
      return paused();
    });
    expect(seen).toEqual([false, true, true, false]);
  });

  it("stops following the page once stopped", () => {
    stop = pauseMotionWhileHidden(document);
    stop();
    turn("hidden");
    expect(paused()).toBe(false);
  });
});

// Every style sheet of the page, as text.
const styleSheets = import.meta.glob<string>(["../**/*.css", "!../node_modules/**"], {
  query: "?raw",
  import: "default",
  eager: true,
});

// Animations that run for ever only while the player waits on something (a spinner): they end
// with the wait.
const kWhileWaiting = ["acct-spin"];

// The declarations of an animation that never ends: even one drawn in steps() has the web view
// redraw the page every frame while it runs.
function endlessAnimations(css: string): string[] {
  const declarations = css.match(/animation\s*:[^;}]*/g) ?? [];
  return declarations.filter(
    (d) => /\binfinite\b/.test(d) && !kWhileWaiting.some((name) => d.includes(name)),
  );
}

describe("endless animations", () => {
  it.each([
    ["animation: pulse 2s ease-in-out infinite", 1],
    ["animation: pulse 2s steps(4, jump-none) infinite;", 1],
    ["animation: acct-spin 0.8s linear infinite;", 0],
    ["animation: rise-in 0.18s ease-out;", 0],
  ])("finds %s endless: %i", (css, found) => {
    expect(endlessAnimations(css)).toHaveLength(found);
  });

  it("are in no style sheet of the page", () => {
    expect(Object.keys(styleSheets).length).toBeGreaterThan(5);
    const endless = Object.entries(styleSheets).flatMap(([file, css]) =>
      endlessAnimations(css).map((d) => `${file}: ${d}`),
    );
    expect(endless).toEqual([]);
  });
});
