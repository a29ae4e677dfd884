import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { createMemoryBackend, installStorageBackend, type KeyValueBackend } from "../storage/local";
import { hydrateStores, startPersistence } from "../shell/app/persist";
import {
  keepMinimizeToTrayDefault,
  minimizesToTray,
  preferencesStore,
  setBackground,
  setMinimizeToTray,
  setStartOnBoot,
} from "./settings";

let stored: KeyValueBackend;
let stopPersistence: () => void;
beforeEach(() => {
  stored = createMemoryBackend();
  installStorageBackend(stored);
  preferencesStore.setState(preferencesStore.getInitialState(), true);
});
afterEach(() => stopPersistence?.());

const keys = () => Array.from({ length: stored.length }, (_, i) => stored.key(i)).sort();

describe("the settings at boot", () => {
  it("starts from what this machine stored", () => {
    stored.setItem("contribute_analytics", "false");
    stored.setItem("start_on_boot", "true");
    stored.setItem("minimize_to_tray", "false");
    stored.setItem("theme", "no-such-theme");
    stored.setItem("background_preset", "rift");
    stored.setItem("background_opacity", "30");
    stored.setItem("background_blur", "99"); // out of range: the default
    hydrateStores();
    expect(preferencesStore.getState()).toMatchObject({
      contributeAnalytics: false,
      startOnBoot: true,
      minimizeToTray: false,
      themeKey: "dark-gold",
      background: {
        preset: "rift",
        opacity: 30,
        blur: 14,
        customColor: "#102231",
        customImage: "",
      },
    });
  });

  it.each([
    ["absent: no choice yet, counted as on", null, null, true],
    ["any text but false: on", "yes", true, true],
    ["false: off", "false", false, false],
  ])("the tray flag %s", (_name, text, held, minimizes) => {
    if (text !== null) stored.setItem("minimize_to_tray", text);
    hydrateStores();
    expect(preferencesStore.getState().minimizeToTray).toBe(held);
    expect(minimizesToTray(preferencesStore.getState())).toBe(minimizes);
  });
});

describe("the settings' persistence", () => {
  beforeEach(() => {
    hydrateStores();
    stopPersistence = startPersistence();
  });

  it("writes each changed key and nothing else", () => {
    setStartOnBoot(true);
    expect(keys()).toEqual(["start_on_boot"]);
    preferencesStore.setState({ contributeAnalytics: false });
    setBackground({ opacity: 40 });
    expect(keys()).toEqual(["background_opacity", "contribute_analytics", "start_on_boot"]);
    expect([
      stored.getItem("start_on_boot"),
      stored.getItem("contribute_analytics"),
      stored.getItem("background_opacity"),
    ]).toEqual(["true", "false", "40"]);
  });

  it("stores the tray flag the first time a panel finds none, and every choice after", () => {
    keepMinimizeToTrayDefault();
    expect(stored.getItem("minimize_to_tray")).toBe("true");
    setMinimizeToTray(false);
    keepMinimizeToTrayDefault(); // a choice is there: it stays
    expect(stored.getItem("minimize_to_tray")).toBe("false");
  });

  it("stops writing once stopped", () => {
    stopPersistence();
    setStartOnBoot(true);
    expect(keys()).toEqual([]);
  });
});
