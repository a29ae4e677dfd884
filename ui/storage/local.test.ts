import { beforeEach, describe, expect, it } from "vitest";

import { createMemoryBackend, storage, installStorageBackend, type KeyValueBackend } from "./local";

let backend: KeyValueBackend;

beforeEach(() => {
  backend = createMemoryBackend();
  installStorageBackend(backend);
});

describe("persisted state", () => {
  it("reads every key's default from empty storage", () => {
    expect({
      theme: storage.theme.get(),
      backgroundPreset: storage.backgroundPreset.get(),
      backgroundOpacity: storage.backgroundOpacity.get(),
      backgroundBlur: storage.backgroundBlur.get(),
      backgroundCustomColor: storage.backgroundCustomColor.get(),
      backgroundCustomImage: storage.backgroundCustomImage.get(),
      minimizeToTray: storage.minimizeToTray.get(),
      minimizeToTrayStored: storage.minimizeToTray.isStored(),
      trayCloseWarningSeen: storage.trayCloseWarningSeen.get(),
      startOnBoot: storage.startOnBoot.get(),
      contributeAnalytics: storage.contributeAnalytics.get(),
      refreshToken: storage.refreshToken.get(),
      savedEmail: storage.savedEmail.get(),
      summonerName: storage.summonerName.get(),
      tagLine: storage.tagLine.get(),
      selfRegion: storage.selfRegion.get(),
      friendRegion: storage.friendRegion.get(),
      queueProfileMap: storage.queueProfileMap.get(),
      roleProfiles: storage.roleProfiles.get(),
      roleAutoPick: storage.roleAutoPick.get(),
      champOrder: storage.champOrder.get(),
      dodgeTimer: storage.dodgeTimer.get(),
      smartBanRecordedMatches: storage.smartBanRecordedMatches.get(),
      updateWarnings: storage.updateWarnings.get(),
      lastSeenAppVersion: storage.lastSeenAppVersion.get(),
      setupCompleteGuest: storage.setupComplete.get(null),
      setupCompleteAccount: storage.setupComplete.get("p1"),
      riotAccountSettings: storage.riotAccountSettings.get("p1"),
      announcementSeen: storage.announcementSeen.get("a1"),
      uninstallCleanupDone: storage.uninstallCleanupDone.get("1.0.68"),
      ddragonChampions: storage.ddragonChampions.get("15.1.1"),
      champNote: storage.champNote.get("Ahri"),
      deviceId: storage.deviceId.get(),
    }).toEqual({
      theme: "dark-gold",
      backgroundPreset: "none",
      backgroundOpacity: 18,
      backgroundBlur: 14,
      backgroundCustomColor: "#102231",
      backgroundCustomImage: "",
      minimizeToTray: true,
      minimizeToTrayStored: false,
      trayCloseWarningSeen: false,
      startOnBoot: false,
      contributeAnalytics: true,
      refreshToken: null,
      savedEmail: null,
      summonerName: "",
      tagLine: "NA1",
      selfRegion: "na1",
      friendRegion: "na1",
      queueProfileMap: {},
      roleProfiles: {},
      roleAutoPick: false,
      champOrder: [],
      dodgeTimer: null,
      smartBanRecordedMatches: [],
      updateWarnings: 0,
      lastSeenAppVersion: null,
      setupCompleteGuest: false,
      setupCompleteAccount: false,
      riotAccountSettings: null,
      announcementSeen: false,
      uninstallCleanupDone: false,
      ddragonChampions: null,
      champNote: { champ: "Ahri", note: "", updatedAt: 0 },
      deviceId: null,
    });
  });

  it("writes under the documented key names, families ending in their identifier", () => {
    storage.theme.set("dark-gold");
    storage.minimizeToTray.set(false);
    storage.trayCloseWarningSeen.set();
    storage.selfRegion.set("euw1");
    storage.queueProfileMap.set({ "420": "p2" });
    storage.setupComplete.set(null);
    storage.setupComplete.set("puuid-a");
    storage.uninstallCleanupDone.set("1.0.68");
    storage.announcementSeen.set("ann-7");
    storage.riotAccountSettings.set("puuid-a", {
      profiles: [],
      activeProfileId: "default",
      gameModeIdx: 2,
      roleProfiles: {},
      queueProfileMap: {},
    });
    storage.smartBanRecordedMatches.set(Array.from({ length: 65 }, (_, i) => String(i)));

    const keys = Array.from({ length: backend.length }, (_, i) => backend.key(i)).sort();
    expect(keys).toEqual([
      "announcement_seen_ann-7",
      "minimize_to_tray",
      "queue_profile_map",
      "riot_account_settings_puuid-a",
      "self_region",
      "setup_complete_guest",
      "setup_complete_puuid-a",
      "smart_ban_recorded_matches",
      "theme",
      "tray_close_warning_seen",
      "uninstall_cleanup_done_1.0.68",
    ]);
    expect(backend.getItem("minimize_to_tray")).toBe("false");
    expect(backend.getItem("setup_complete_puuid-a")).toBe("true");
    expect(backend.getItem("queue_profile_map")).toBe('{"420":"p2"}');
    // Only the newest 60 game IDs are kept.
    const recorded = storage.smartBanRecordedMatches.get();
    expect(recorded).toHaveLength(60);
    expect([recorded[0], recorded.at(-1)]).toEqual(["5", "64"]);
  });

  it.each([
    ["queue_profile_map", "{not json", () => storage.queueProfileMap.get(), {}],
    ["queue_profile_map", "[1,2]", () => storage.queueProfileMap.get(), {}],
    ["champ_order", '{"a":1}', () => storage.champOrder.get(), []],
    ["champ_order", '["Ahri",3]', () => storage.champOrder.get(), []],
    ["role_profiles", "null", () => storage.roleProfiles.get(), {}],
    [
      "role_profiles",
      '{"top":{"pick":"Garen","ban":7},"lane":{"pick":"x"}}',
      () => storage.roleProfiles.get(),
      { top: { pick: "Garen", ban: "" } },
    ],
    ["dodge_timer", '{"end":"soon"}', () => storage.dodgeTimer.get(), null],
    ["smart_ban_recorded_matches", "oops", () => storage.smartBanRecordedMatches.get(), []],
    ["riot_account_settings_p1", "[]", () => storage.riotAccountSettings.get("p1"), null],
    [
      "ddragon_champions_15.1.1",
      '{"names":"Ahri"}',
      () => storage.ddragonChampions.get("15.1.1"),
      null,
    ],
    [
      "champ_note_Ahri",
      "{",
      () => storage.champNote.get("Ahri"),
      { champ: "Ahri", note: "", updatedAt: 0 },
    ],
    ["background_opacity", "80", () => storage.backgroundOpacity.get(), 18],
    ["background_blur", "3.5", () => storage.backgroundBlur.get(), 14],
    ["background_custom_color", "red", () => storage.backgroundCustomColor.get(), "#102231"],
    ["update_warnings", "-2", () => storage.updateWarnings.get(), 0],
    ["minimize_to_tray", "no", () => storage.minimizeToTray.get(), true],
    ["setup_complete_guest", "yes", () => storage.setupComplete.get(null), false],
  ])("reads %s = %j as its default", (key, text, read, expected) => {
    backend.setItem(key, text);
    expect(read()).toEqual(expected);
  });

  it("keeps working when the storage refuses writes", () => {
    const full: KeyValueBackend = {
      ...createMemoryBackend(),
      getItem: () => null,
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
    };
    installStorageBackend(full);
    expect(() => storage.trayCloseWarningSeen.set()).not.toThrow();
    expect(storage.trayCloseWarningSeen.get()).toBe(false);
  });

  it("Reset All Data clears every key, families included", () => {
    storage.theme.set("dark-gold");
    storage.setupComplete.set("p1");
    storage.champNote.set("Ahri", "ban her", 1);
    storage.clearAll();
    expect(backend.length).toBe(0);
  });
});
