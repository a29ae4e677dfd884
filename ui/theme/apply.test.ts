// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { applyTheme } from "./apply";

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
