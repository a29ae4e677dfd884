import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { storage } from "../../storage/local";
import { browserTimers } from "../../lib/periodic";
import { draftStore } from "../../state/draft";
import { setupStore } from "../../state/setup";
import { createPageRiotAccountTracker, riotIdPrefill } from "./riot-account";
import { freshPage, riotProfile } from "../../testing/page";

// The tracker wired to the real stores and storage, as boot wires it.
const tracker = () => createPageRiotAccountTracker(browserTimers);

const stored = (puuid: string) => storage.riotAccountSettings.get(puuid);

describe("Riot-account switch", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    freshPage();
  });
  afterEach(() => vi.useRealTimers());

  it("writes the five values 300 ms after the last change, to the current account only", async () => {
    const account = tracker();
    const unsubscribe = draftStore.subscribe(() => account.draftChanged());
    // Without an account changes are not written anywhere.
    draftStore.getState().setGameModeIdx(1);
    await vi.advanceTimersByTimeAsync(1000);

    account.profileSeen(riotProfile({ puuid: "a" }));
    draftStore.getState().setChoice("pick_champ", "Ahri");
    await vi.advanceTimersByTimeAsync(200);
    draftStore.getState().setGameModeIdx(2);
    await vi.advanceTimersByTimeAsync(299);
    expect(stored("a")).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(stored("a")).toMatchObject({
      gameModeIdx: 2,
      activeProfileId: "default",
      profiles: [expect.objectContaining({ pick_champ: "Ahri" })],
      roleProfiles: {},
      queueProfileMap: {},
    });
    // A notification that leaves the five values as they were writes nothing.
    storage.riotAccountSettings.set("a", { ...stored("a"), gameModeIdx: 9 } as never);
    draftStore.setState({ ...draftStore.getState() });
    await vi.advanceTimersByTimeAsync(1000);
    expect(stored("a")?.["gameModeIdx"]).toBe(9);
    unsubscribe();
  });

  it("restores each account's own values when the client switches between accounts", async () => {
    const account = tracker();
    const unsubscribe = draftStore.subscribe(() => account.draftChanged());
    account.profileSeen(riotProfile({ puuid: "a" }));
    draftStore.getState().setChoice("pick_champ", "Ahri");
    draftStore.getState().setGameModeIdx(4);

    // A change made just before the switch still belongs to the first account.
    account.profileSeen(riotProfile({ puuid: "b" }));
    expect(stored("a")).toMatchObject({ gameModeIdx: 4 });
    draftStore.getState().setGameModeIdx(1);
    draftStore.getState().setChoice("pick_champ", "Garen");
    await vi.advanceTimersByTimeAsync(300);

    account.profileSeen(riotProfile({ puuid: "a" }));
    expect(draftStore.getState().gameModeIdx).toBe(4);
    expect(draftStore.getState().profiles[0]?.pick_champ).toBe("Ahri");
    account.profileSeen(riotProfile({ puuid: "b" }));
    expect(draftStore.getState().gameModeIdx).toBe(1);
    expect(draftStore.getState().profiles[0]?.pick_champ).toBe("Garen");
    unsubscribe();
  });

  it("takes each stored member only in its expected form", () => {
    draftStore.getState().setGameModeIdx(3);
    storage.riotAccountSettings.set("a", {
      profiles: [],
      activeProfileId: 7,
      gameModeIdx: "2",
      roleProfiles: [],
      queueProfileMap: { "420": "p2", "440": 5 },
    } as never);
    tracker().profileSeen(riotProfile({ puuid: "a" }));
    const draft = draftStore.getState();
    expect(draft.gameModeIdx).toBe(3);
    expect(draft.profiles.map((p) => p.id)).toEqual(["default"]);
    expect(draft.activeProfileId).toBe("default");
    expect(draft.queueProfileMap).toEqual({ "420": "p2" });
  });

  it.each([
    ["opens setup for an account that never finished it", false, {}, true],
    ["keeps setup closed for an account that finished it", true, {}, false],
    ["keeps setup closed once it was dismissed in this run", false, { dismissed: true }, false],
    ["keeps setup closed once it opened by itself", false, { openedByItself: true }, false],
  ])("%s", (_name, complete, flags, opens) => {
    if (complete) storage.setupComplete.set("a");
    setupStore.setState(flags);
    // The restored queue (Co-op vs AI) has no bans, so setup leaves out its ban step.
    storage.riotAccountSettings.set("a", { gameModeIdx: 4 } as never);
    tracker().profileSeen(riotProfile({ puuid: "a" }));
    expect(setupStore.getState()).toMatchObject({ setupDone: complete, setupOpen: opens });
    if (opens) expect(setupStore.getState().banStep).toBe(false);
  });

  it.each([
    ["an empty Riot ID takes the profile's", "", { name: "Quill", tag: "EUW", region: "euw1" }],
    ["a Riot ID already set is kept", "Someone", null],
  ])("prefill: %s", (_name, riotName, expected) => {
    expect(riotIdPrefill(riotProfile(), riotName)).toEqual(expected);
  });

  it("prefill leaves out a missing tag line and region", () => {
    expect(riotIdPrefill(riotProfile({ tag_line: "", region: "" }), "")).toEqual({
      name: "Quill",
    });
    expect(riotIdPrefill(riotProfile({ game_name: "" }), "")).toBeNull();
  });
});
