// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { automationStore } from "../state/automation";
import { freshPage } from "../testing/page";
import { storage } from "../storage/local";
import { startPersistence } from "../shell/app/persist";
import { draftStore } from "../state/draft";
import { appStore } from "../state/app";
import { sessionStore } from "../state/session";
import { preferencesStore } from "../state/settings";
import { startCloudSave, kCloudSaveDelayMs } from "./cloud-save";
import {
  applyUserSettings,
  cloudSettings,
  resetToDefaultSettings,
  settingsToApply,
} from "./user-settings";

const profile = (id: string, pick: string) => ({
  id,
  name: id.toUpperCase(),
  pick_champ: pick,
  pick_backup: "",
  pick_third: "Lux",
  ban_champ: "Zed",
  ban_backup: "",
  ban_third: "",
});

describe("applying the user's settings", () => {
  it.each<[string, Record<string, unknown> | null, Partial<ReturnType<typeof settingsToApply>>]>([
    [
      "no settings",
      null,
      { profileIconId: 29, gameModeIdx: 0, themeKey: "dark-gold", contributeAnalytics: true },
    ],
    ["game mode 9 past the seven queues", { game_mode_idx: 9 }, { gameModeIdx: 0 }],
    ["a negative game mode", { game_mode_idx: -1 }, { gameModeIdx: 0 }],
    ["a fractional game mode", { game_mode_idx: 1.5 }, { gameModeIdx: 0 }],
    ["the last queue", { game_mode_idx: 6 }, { gameModeIdx: 6 }],
    ["profile icon 0", { profile_icon_id: 0 }, { profileIconId: 29 }],
    ["profile icon 4365", { profile_icon_id: 4365 }, { profileIconId: 4365 }],
    ["an unknown theme keeps the current one", { theme: "neon-pink" }, { themeKey: null }],
    ["a known theme", { theme: "light-rift" }, { themeKey: "light-rift" }],
    ["a record without a theme", { game_mode_idx: 1 }, { themeKey: "dark-gold" }],
    [
      "sound and analytics off only when false",
      { sound_enabled: "no", contribute_analytics: false },
      {
        contributeAnalytics: false,
        options: {
          autoAccept: false,
          acceptMode: "instant",
          playAgain: false,
          autoLockDelay: 0,
          soundEffects: true,
        },
      },
    ],
    [
      "the automation options",
      { auto_accept: true, accept_mode: "slow", play_again: true, auto_lock_delay: 25 },
      {
        options: {
          autoAccept: true,
          acceptMode: "slow",
          playAgain: true,
          autoLockDelay: 20,
          soundEffects: true,
        },
      },
    ],
  ])("%s", (_name, settings, expected) => {
    expect(settingsToApply(settings)).toMatchObject(expected);
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    [
      "profiles_json first",
      {
        profiles_json: JSON.stringify([profile("a", "Ahri"), profile("b", "Jinx")]),
        profiles: [profile("c", "Vi")],
      },
      ["a", "b"],
    ],
    [
      "the array when the text is empty",
      { profiles_json: "", profiles: [profile("c", "Vi")] },
      ["c"],
    ],
    [
      "the array when the text holds an empty list",
      { profiles_json: "[]", profiles: [profile("c", "Vi")] },
      ["c"],
    ],
    [
      "the plain default for a damaged text",
      { profiles_json: "{oops", profiles: [profile("c", "Vi")], pick_champ: "Garen" },
      ["default"],
    ],
    [
      "the plain default from the four names",
      { pick_champ: "Garen", ban_champ: "Teemo" },
      ["default"],
    ],
  ])("draft profiles: %s", (_name, settings, ids) => {
    expect(settingsToApply(settings).profiles.map((p) => p.id)).toEqual(ids);
  });

  it("builds the default profile from the four names with empty third choices", () => {
    expect(
      settingsToApply({
        pick_champ: "Garen",
        pick_backup: "Darius",
        ban_champ: "Teemo",
        ban_backup: "Yasuo",
      }).profiles,
    ).toEqual([
      {
        id: "default",
        name: "Default",
        pick_champ: "Garen",
        pick_backup: "Darius",
        pick_third: "",
        ban_champ: "Teemo",
        ban_backup: "Yasuo",
        ban_third: "",
      },
    ]);
  });
});

describe("the settings in the stores", () => {
  let stopPersistence: () => void = () => {};
  beforeEach(() => {
    freshPage();
    stopPersistence = startPersistence();
  });
  afterEach(() => stopPersistence());

  it("applies a record to the dashboard and the root, and sign-out puts the defaults back", () => {
    storage.contributeAnalytics.set(true);
    applyUserSettings({
      game_mode_idx: 2,
      theme: "blood-moon",
      profile_icon_id: 590,
      contribute_analytics: false,
      auto_lock_delay: 7,
      profiles_json: JSON.stringify([profile("x", "Ahri"), profile("y", "Jinx")]),
    });
    expect(draftStore.getState().gameModeIdx).toBe(2);
    expect(draftStore.getState().activeProfileId).toBe("x");
    expect(automationStore.getState().options.autoLockDelay).toBe(7);
    expect(preferencesStore.getState()).toMatchObject({
      profileIconId: 590,
      themeKey: "blood-moon",
      contributeAnalytics: false,
    });
    expect(storage.contributeAnalytics.get()).toBe(false);
    expect(document.documentElement.getAttribute("data-theme")).toBe("blood-moon");
    expect(storage.theme.get()).toBe("blood-moon");

    resetToDefaultSettings();
    expect(draftStore.getState()).toMatchObject({ gameModeIdx: 0, activeProfileId: "default" });
    expect(draftStore.getState().profiles).toHaveLength(1);
    expect(automationStore.getState().options.autoLockDelay).toBe(0);
    // The analytics choice follows what this machine stored.
    expect(preferencesStore.getState()).toMatchObject({
      profileIconId: 29,
      themeKey: "dark-gold",
      contributeAnalytics: false,
    });
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark-gold");
  });

  it("writes the full settings object with the active profile's choices", () => {
    const draft = {
      gameModeIdx: 1,
      profiles: [profile("a", "Ahri"), profile("b", "Jinx")],
      activeProfileId: "b",
    };
    const settings = cloudSettings(
      draft,
      automationStore.getState().options,
      preferencesStore.getState(),
    );
    expect(settings).toEqual({
      game_mode_idx: 1,
      pick_champ: "Jinx",
      pick_backup: "",
      ban_champ: "Zed",
      ban_backup: "",
      auto_accept: false,
      accept_mode: "instant",
      play_again: false,
      auto_lock_delay: 0,
      sound_enabled: true,
      contribute_analytics: true,
      theme: "dark-gold",
      profiles: draft.profiles,
      profile_icon_id: 29,
      profiles_json: JSON.stringify(draft.profiles),
    });
    expect(settingsToApply(settings).profiles).toEqual(draft.profiles);
  });
});

describe("the cloud save", () => {
  beforeEach(() => {
    freshPage();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  const signIn = () =>
    sessionStore.setState({
      session: { ...sessionStore.getState().session, uid: "u1", idToken: "t1" },
    });

  it("sends one call 800 ms after the last of a burst of changes, only while signed in in the app view", async () => {
    const saves: [string, string, Record<string, unknown>][] = [];
    const stop = startCloudSave({
      timers: globalThis as never,
      save: async (...a) => void saves.push(a),
    });
    draftStore.getState().setGameModeIdx(1);
    vi.advanceTimersByTime(2000);
    expect(saves).toEqual([]); // a guest saves nothing

    signIn();
    vi.advanceTimersByTime(kCloudSaveDelayMs - 1);
    expect(saves).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(saves).toHaveLength(1); // the sign-in writes the loaded values back once

    for (let delay = 1; delay <= 5; delay++) {
      automationStore.setState((s) => ({ options: { ...s.options, autoLockDelay: delay } }));
      vi.advanceTimersByTime(500);
    }
    expect(saves).toHaveLength(1);
    vi.advanceTimersByTime(300);
    expect(saves).toHaveLength(2);
    expect(saves[1]?.[0]).toBe("u1");
    expect(saves[1]?.[1]).toBe("t1");
    expect(saves[1]?.[2]).toMatchObject({ auto_lock_delay: 5, game_mode_idx: 1 });

    appStore.setState({ view: "verify_email" });
    preferencesStore.setState({ profileIconId: 5 });
    vi.advanceTimersByTime(2000);
    expect(saves).toHaveLength(2);
    stop();
  });

  it("drops a pending save at sign-out and keeps going after a failed one", async () => {
    const saves: Record<string, unknown>[] = [];
    let fail = true;
    const stop = startCloudSave({
      timers: globalThis as never,
      save: async (_u, _t, s) => {
        saves.push(s);
        if (fail) throw new Error("offline");
      },
    });
    signIn();
    await vi.advanceTimersByTimeAsync(kCloudSaveDelayMs);
    fail = false;
    preferencesStore.setState({ profileIconId: 7 });
    await vi.advanceTimersByTimeAsync(kCloudSaveDelayMs);
    expect(saves.map((s) => s["profile_icon_id"])).toEqual([29, 7]);

    preferencesStore.setState({ profileIconId: 8 });
    sessionStore.setState({
      session: { ...sessionStore.getState().session, uid: "", idToken: "" },
    });
    await vi.advanceTimersByTimeAsync(2000);
    expect(saves).toHaveLength(2);
    stop();
  });
});
