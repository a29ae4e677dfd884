// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { applyTheme } from "./apply";
import { themes } from "./themes";

describe("applying a theme", () => {
  it.each([
    ["the stored key", "dark-gold"],
    ["no stored key", null],
    ["an unknown key", "neon-pink"],
  ])("puts Dark Gold on the root for %s", (_name, key) => {
    const root = document.createElement("html");
    expect(applyTheme(root, key).name).toBe("Dark Gold");
    expect(root.getAttribute("data-theme")).toBe("dark-gold");
    expect(root.style.getPropertyValue("--gold")).toBe("#C89B3C");
    expect(root.style.getPropertyValue("--pick-border")).toBe("rgba(29,158,117,0.6)");
  });
});

describe("the six themes", () => {
  it.each([
    ["dark-gold", "Dark Gold", "#C89B3C", "#010A13", "rgba(0,0,0,0.68)"],
    ["blood-moon", "Blood Moon", "#FF4D6D", "#100309", "rgba(10,0,5,0.76)"],
    ["void-purple", "Void Purple", "#B56CFF", "#070011", "rgba(5,0,12,0.78)"],
    ["freljord", "Freljord Ice", "#78D7FF", "#03101A", "rgba(0,8,14,0.74)"],
    ["arcane-neon", "Arcane Neon", "#3AD8FF", "#071119", "rgba(0,8,12,0.74)"],
    ["light-rift", "Light Rift", "#A87922", "#EDF4F7", "rgba(29,51,64,0.20)"],
  ])(
    "%s is %s with its accent, deepest background and shadow",
    (key, name, accent, darkest, shadow) => {
      const root = document.createElement("html");
      expect(applyTheme(root, key).name).toBe(name);
      expect(root.getAttribute("data-theme")).toBe(key);
      expect(root.style.getPropertyValue("--accent")).toBe(accent);
      expect(root.style.getPropertyValue("--bg-darkest")).toBe(darkest);
      expect(root.style.getPropertyValue("--shadow-strong")).toBe(shadow);
      expect(root.style.getPropertyValue("--ban-bg")).toBe("rgba(200,64,64,0.12)");
    },
  );

  it("gives every theme the same set of properties", () => {
    const names = (key: string) => Object.keys(themes.find((t) => t.key === key)?.properties ?? {});
    for (const theme of themes) expect(names(theme.key)).toEqual(names("dark-gold"));
  });
});
