import { describe, expect, it } from "vitest";

import { installedByMeasure, kUiFontFamilies, uiFontStack, type TextMeasurer } from "./fonts";

// A measurer that resolves a font list as a browser does: the first installed family of the
// list, each family with its own width per letter.
function fakeMeasurer(installed: Record<string, number>): TextMeasurer {
  return {
    font: "",
    measureText(text: string) {
      const families = this.font
        .replace(/^\d+px /, "")
        .split(",")
        .map((f) => f.trim().replace(/^"|"$/g, ""));
      const found = families.find((f) => f in installed);
      return { width: text.length * (found ? (installed[found] as number) : 0) };
    },
  };
}

describe("the interface font stack", () => {
  it.each([
    ["neither face", [], "sans-serif"],
    ["only Windows' face", ["Segoe UI"], '"Segoe UI", sans-serif'],
    ["both faces", ["Segoe UI", "Spiegel"], '"Spiegel", "Segoe UI", sans-serif'],
  ])("names only the installed families, in order, with %s", (_name, present, stack) => {
    expect(uiFontStack(kUiFontFamilies, (f) => present.includes(f))).toBe(stack);
  });
});

describe("telling an installed family by its width", () => {
  it.each([
    ["a missing family, which measures as the fallback", "Spiegel", false],
    ["an installed family of another width", "Segoe UI", true],
  ])("%s", (_name, family, expected) => {
    const installed = installedByMeasure(fakeMeasurer({ monospace: 10, "Segoe UI": 8 }));
    expect(installed(family)).toBe(expected);
  });
});
