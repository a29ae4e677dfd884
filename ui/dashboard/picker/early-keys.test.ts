// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { isTypingTarget, typeInto } from "./early-keys";

const press = (
  key: string,
  mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey", boolean>> = {},
) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  ...mods,
});

describe("keys typed before the search has the focus", () => {
  it.each([
    ["ya", press("s"), "yas"],
    ["", press("É"), "É"],
    ["kai", press(" "), "kai "],
    ["yas", press("Backspace"), "ya"],
    ["", press("Backspace"), ""],
    ["ya", press("Escape"), null],
    ["ya", press("Tab"), null],
    ["ya", press("ArrowDown"), null],
    ["ya", press("a", { ctrlKey: true }), null],
    ["ya", press("r", { metaKey: true }), null],
    ["ya", press("f", { altKey: true }), null],
  ])("%j then %j gives %j", (text, key, expected) => {
    expect(typeInto(text, key)).toBe(expected);
  });

  it.each([
    ['<input type="text">', true],
    ['<input type="search">', true],
    ["<textarea></textarea>", true],
    ['<input type="checkbox">', false],
    ["<button>Primary Pick</button>", false],
  ])("%s keeps its own keys: %s", (html, expected) => {
    const host = document.createElement("div");
    host.innerHTML = html;
    expect(isTypingTarget(host.firstElementChild)).toBe(expected);
  });
});
