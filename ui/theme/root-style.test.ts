// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import {
  createMemoryBackend,
  installStorageBackend,
  kRootStyleKey,
  type KeyValueBackend,
} from "../storage/local";
import { applyTheme } from "./apply";
import { keepRootStyle, restoreRootStyle, rootStyleScript } from "./root-style";

let stored: KeyValueBackend;
beforeEach(() => {
  stored = createMemoryBackend();
  installStorageBackend(stored);
  document.documentElement.removeAttribute("style");
  document.documentElement.setAttribute("data-theme", "dark-gold");
  localStorage.clear();
});
afterEach(() => vi.restoreAllMocks());

// Runs the document's inline script as the page's document runs it.
const runDocumentScript = () => new Function(rootStyleScript())();
const root = () => document.documentElement;

describe("the document's theme script", () => {
  it("puts back the theme and custom properties a run kept", async () => {
    const page = document.createElement("html");
    const stop = keepRootStyle(page);
    applyTheme(page, "freljord");
    page.style.setProperty("--font-ui", '"Segoe UI", sans-serif');
    await Promise.resolve(); // the observer's turn
    stop();
    localStorage.setItem(kRootStyleKey, stored.getItem(kRootStyleKey) ?? "");

    runDocumentScript();
    expect(root().getAttribute("data-theme")).toBe("freljord");
    expect(root().style.getPropertyValue("--gold")).toBe("#78D7FF");
    expect(root().style.getPropertyValue("--ban-bg")).toBe("rgba(200,64,64,0.12)");
    expect(root().style.getPropertyValue("--font-ui")).toBe('"Segoe UI", sans-serif');
  });

  it.each([
    ["nothing stored (a first run)", null],
    ["text that is not JSON", "{theme:"],
    ["a number", "42"],
    ["null", "null"],
    ["properties that are not an object", '{"theme":"","properties":"--gold: red"}'],
    ["a theme that is not text", '{"theme":7,"properties":{}}'],
  ])("puts the default theme on the root for %s", (_name, value) => {
    root().setAttribute("data-theme", "");
    if (value !== null) localStorage.setItem(kRootStyleKey, value);
    expect(runDocumentScript).not.toThrow();
    const page = document.createElement("html");
    applyTheme(page, null);
    expect(root().getAttribute("data-theme")).toBe("dark-gold");
    expect(root().style.cssText).toBe(page.style.cssText);
  });

  it("takes only custom properties with text values, over the default theme", () => {
    localStorage.setItem(
      kRootStyleKey,
      JSON.stringify({
        theme: "blood-moon",
        properties: { display: "none", "--a": 1, "--b": "2" },
      }),
    );
    runDocumentScript();
    expect(root().getAttribute("data-theme")).toBe("blood-moon");
    expect(root().style.getPropertyValue("--b")).toBe("2");
    expect(root().style.getPropertyValue("--a")).toBe("");
    expect(root().style.getPropertyValue("display")).toBe("");
    expect(root().style.getPropertyValue("--gold")).toBe("#C89B3C");
  });

  it("runs on without storage, in the default theme", () => {
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("storage is disabled", "SecurityError");
    });
    expect(runDocumentScript).not.toThrow();
    expect(root().getAttribute("data-theme")).toBe("dark-gold");
    expect(root().style.getPropertyValue("--bg-darkest")).toBe("#010A13");
  });
});

describe("keeping the root's style", () => {
  it("follows later changes and leaves other inline styles out", async () => {
    const page = document.createElement("html");
    applyTheme(page, "void-purple");
    const stop = keepRootStyle(page);
    applyTheme(page, "light-rift");
    page.style.setProperty("overflow", "hidden");
    await Promise.resolve();
    stop();
    const kept = JSON.parse(stored.getItem(kRootStyleKey) ?? "{}");
    expect(kept.theme).toBe("light-rift");
    expect(kept.properties["--bg-darkest"]).toBe("#EDF4F7");
    expect(Object.keys(kept.properties).every((name) => name.startsWith("--"))).toBe(true);

    const fresh = document.createElement("html");
    restoreRootStyle(fresh, (key) => stored.getItem(key), kRootStyleKey, {
      theme: "",
      properties: {},
    });
    expect(`${fresh.style.cssText} overflow: hidden;`).toBe(page.style.cssText);
  });
});
