import { describe, expect, it } from "vitest";

import { preferencesStore, type PreferencesState } from "../state/settings";
import type { BackgroundSettings } from "./background";
import {
  draftFrom,
  editBackground,
  savedSettings,
  stepLockDelay,
  type SettingsDraft,
} from "./settings-draft";

const preferences = (overrides: Partial<PreferencesState> = {}): PreferencesState => ({
  ...preferencesStore.getInitialState(),
  ...overrides,
});

const options = { autoLockDelay: 4, soundEffects: false };

describe("the draft a panel opens with", () => {
  it("copies the application's values", () => {
    const background = { ...preferences().background, preset: "rift", opacity: 30 };
    expect(
      draftFrom(
        options,
        preferences({
          contributeAnalytics: false,
          themeKey: "freljord",
          profileIconId: 590,
          startOnBoot: true,
          background,
        }),
      ),
    ).toEqual({
      lockDelay: 4,
      sound: false,
      analytics: false,
      themeKey: "freljord",
      background,
      iconId: 590,
      startOnBoot: true,
      minimizeToTray: true,
    });
  });

  it.each([
    ["never chosen here counts as on", null, true],
    ["stored on", true, true],
    ["stored off", false, false],
  ])("tray: %s", (_name, stored, shown) => {
    expect(draftFrom(options, preferences({ minimizeToTray: stored })).minimizeToTray).toBe(shown);
  });
});

describe("the lock delay stepper", () => {
  const at = (lockDelay: number) => ({ ...draftFrom(options, preferences()), lockDelay });
  it.each([
    [0, -1, 0],
    [0, 1, 1],
    [7, -1, 6],
    [19, 1, 20],
    [20, 1, 20],
  ] as const)("%is stepped by %i gives %is", (from, by, to) => {
    expect(stepLockDelay(at(from), by).lockDelay).toBe(to);
  });
});

describe("a background edit", () => {
  const current = (preset: string): BackgroundSettings => ({
    preset,
    opacity: 18,
    blur: 14,
    customColor: "#102231",
    customImage: "",
  });
  it.each<[string, string, Partial<BackgroundSettings>, boolean]>([
    ["a preset", "none", { preset: "rift" }, true],
    ["the strength slider", "rift", { opacity: 40 }, true],
    ["the blur slider", "none", { blur: 3 }, true],
    ['"Use" for the colour', "rift", { preset: "custom-color" }, true],
    ['"Use" for the image', "custom-color", { preset: "custom-image" }, true],
    ["the colour while its preset is chosen", "custom-color", { customColor: "#ff0000" }, true],
    ["the colour under another preset", "custom-image", { customColor: "#ff0000" }, false],
    ["the image URL while its preset is chosen", "custom-image", { customImage: "u.png" }, true],
    ["the image URL under another preset", "custom-color", { customImage: "u.png" }, false],
  ])("%s: repaints %s", (_name, preset, change, repaint) => {
    const edit = editBackground(current(preset), change);
    expect(edit.repaint).toBe(repaint);
    // The edit is kept whether or not it shows at once.
    expect(edit.background).toEqual({ ...current(preset), ...change });
  });
});

describe("Save Settings", () => {
  it("hands each part of the draft to its owner", () => {
    const draft: SettingsDraft = {
      lockDelay: 12,
      sound: true,
      analytics: false,
      themeKey: "void-purple",
      background: {
        preset: "custom-image",
        opacity: 9,
        blur: 2,
        customColor: "#000000",
        customImage: "x",
      },
      iconId: 7,
      startOnBoot: true,
      minimizeToTray: false,
    };
    expect(savedSettings(draft)).toEqual({
      options: { autoLockDelay: 12, soundEffects: true },
      preferences: {
        contributeAnalytics: false,
        profileIconId: 7,
        startOnBoot: true,
        minimizeToTray: false,
      },
      themeKey: "void-purple",
      background: draft.background,
    });
  });
});
