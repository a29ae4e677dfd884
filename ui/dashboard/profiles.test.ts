import { beforeEach, describe, expect, it } from "vitest";

import { activeProfile, defaultProfile, draftStore, type DraftProfile } from "../state/draft";
import { storage } from "../storage/local";
import { addProfile, deleteProfile, profileActions, renamedProfileName } from "./profiles";
import { freshDashboard } from "../testing/dashboard";

const profile = (id: string, extra: Partial<DraftProfile> = {}): DraftProfile => ({
  ...defaultProfile(),
  id,
  name: id,
  ...extra,
});

beforeEach(() => {
  freshDashboard();
});

describe("draft profiles", () => {
  it("adds numbered empty profiles up to five and makes each new one active", () => {
    let state = { profiles: [defaultProfile()], activeProfileId: "default" };
    for (let i = 0; i < 6; i++) state = addProfile(state, 1000 + i);
    expect(state.profiles.map((p) => [p.id, p.name])).toEqual([
      ["default", "Default"],
      ["profile_1000", "Profile 2"],
      ["profile_1001", "Profile 3"],
      ["profile_1002", "Profile 4"],
      ["profile_1003", "Profile 5"],
    ]);
    expect(state.activeProfileId).toBe("profile_1003");
  });

  it("deleting the active first profile activates the next, and later picks change that one", () => {
    draftStore.setState({
      profiles: [profile("a"), profile("b"), profile("c")],
      activeProfileId: "a",
    });
    profileActions.remove("a");
    draftStore.getState().setChoice("pick_champ", "Ahri");
    const { profiles } = draftStore.getState();
    expect(activeProfile(draftStore.getState()).id).toBe("b");
    expect(profiles.map((p) => [p.id, p.pick_champ])).toEqual([
      ["b", "Ahri"],
      ["c", ""],
    ]);
  });

  it("never deletes the last profile", () => {
    const state = { profiles: [profile("only")], activeProfileId: "only" };
    expect(deleteProfile(state, "only")).toBe(state);
  });

  it.each([
    ["  Mid main  ", "Mid main"],
    ["   ", null],
    ["", null],
    ["Seventeen chars!!", "Seventeen chars!"],
  ])("rename %j gives %j", (text, expected) => {
    expect(renamedProfileName(text)).toBe(expected);
  });
});

describe("game mode and queue bindings", () => {
  it("choosing Ranked Flex after Solo/Duo empties the primary and backup bans only", () => {
    draftStore.setState({
      profiles: [
        profile("a", {
          pick_champ: "Ahri",
          ban_champ: "Zed",
          ban_backup: "Yasuo",
          ban_third: "Yone",
        }),
      ],
      activeProfileId: "a",
      gameModeIdx: 0,
    });
    profileActions.chooseQueue(1);
    const active = activeProfile(draftStore.getState());
    expect(draftStore.getState().gameModeIdx).toBe(1);
    expect([active.pick_champ, active.ban_champ, active.ban_backup, active.ban_third]).toEqual([
      "Ahri",
      "",
      "",
      "Yone",
    ]);
  });

  it("a queue that loads its bound profile empties that profile's bans, never the one left", () => {
    draftStore.setState({
      profiles: [
        profile("a", { pick_champ: "Ahri", ban_champ: "Zed", ban_backup: "Yasuo" }),
        profile("b", { pick_champ: "Lux", ban_champ: "Yone", ban_third: "Teemo" }),
      ],
      activeProfileId: "a",
      gameModeIdx: 0,
      queueProfileMap: { "400": "b" },
    });
    profileActions.chooseQueue(2); // Normal Draft, bound to B
    profileActions.chooseQueue(0); // back to Solo/Duo, unbound: B stays active
    const [a, b] = draftStore.getState().profiles;
    expect(activeProfile(draftStore.getState()).id).toBe("b");
    expect([a?.ban_champ, a?.ban_backup]).toEqual(["Zed", "Yasuo"]);
    expect([b?.ban_champ, b?.ban_backup, b?.ban_third]).toEqual(["", "", "Teemo"]);
  });

  describe("queue auto-load", () => {
    beforeEach(() => {
      draftStore.setState({
        profiles: [profile("a"), profile("b")],
        activeProfileId: "a",
        gameModeIdx: 0,
      });
    });

    it("binding Normal Draft to B loads B on switching to it; clearing leaves B active", () => {
      profileActions.chooseQueue(2);
      profileActions.activate("b");
      profileActions.bindQueue();
      expect(storage.queueProfileMap.get()).toEqual({ "400": "b" });

      profileActions.chooseQueue(0);
      profileActions.activate("a");
      profileActions.chooseQueue(2);
      expect(activeProfile(draftStore.getState()).id).toBe("b");

      profileActions.clearQueueBinding();
      expect(storage.queueProfileMap.get()).toEqual({});
      expect(activeProfile(draftStore.getState()).id).toBe("b");
    });

    it("ignores a binding to a profile that no longer exists", () => {
      draftStore.getState().restore({ queueProfileMap: { "420": "gone" } });
      expect(activeProfile(draftStore.getState()).id).toBe("a");
    });

    it("a restored binding loads its profile at once", () => {
      draftStore.getState().restore({ queueProfileMap: { "420": "b" } });
      expect(activeProfile(draftStore.getState()).id).toBe("b");
    });
  });
});
