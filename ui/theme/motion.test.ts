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

// The declarations of an animation that never ends and changes smoothly, frame after frame.
function smoothEndlessAnimations(css: string): string[] {
  const declarations = css.match(/animation\s*:[^;}]*/g) ?? [];
  return declarations.filter((d) => /\binfinite\b/.test(d) && !/\bsteps\(/.test(d));
}

describe("endless animations", () => {
  it.each([
    ["animation: pulse 2s ease-in-out infinite", 1],
    ["animation: pulse 2s infinite linear;", 1],
    ["animation: pulse 2s steps(4, jump-none) infinite;", 0],
    ["animation: rise-in 0.18s ease-out;", 0],
  ])("finds %s as smooth and endless: %i", (css, found) => {
    expect(smoothEndlessAnimations(css)).toHaveLength(found);
  });

  it("are drawn in steps in every style sheet of the page", () => {
    expect(Object.keys(styleSheets).length).toBeGreaterThan(5);
    const smooth = Object.entries(styleSheets).flatMap(([file, css]) =>
      smoothEndlessAnimations(css).map((d) => `${file}: ${d}`),
    );
    expect(smooth).toEqual([]);
  });
});
