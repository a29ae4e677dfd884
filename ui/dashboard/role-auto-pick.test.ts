import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { activeProfile, defaultProfile, draftStore } from "../state/draft";
import { storage } from "../storage/local";
import {
  detectRole,
  kRoleDetectionPeriodMs,
  roleAutoPickStore,
  setRoleAutoPick,
  setRolePlan,
} from "./role-auto-pick";
import { freshDashboard } from "../testing/dashboard";

const session = (position: string, localCell = 2) =>
  JSON.stringify({
    localPlayerCellId: localCell,
    myTeam: [
      { cellId: 1, assignedPosition: "TOP" },
      { cellId: 2, assignedPosition: position },
    ],
  });

describe("role detection from a session", () => {
  it.each([
    [session("JUNGLE"), "jungle"],
    [session("utility"), "utility"],
    [session(""), null],
    [session("MIDDLE", 7), null],
    [JSON.stringify({ myTeam: [], localPlayerCellId: 0 }), null],
    ["not json", null],
    ['"no session"', null],
  ])("%s -> %s", (json, role) => {
    expect(detectRole(json)).toBe(role);
  });
});

describe("role auto-pick", () => {
  // The champion-select session the client answers with; a thrown error is a failed read.
  let answer: () => string;
  let reads: () => number;

  beforeEach(() => {
    vi.useFakeTimers();
    const { native } = freshDashboard();
    answer = () => session("BOTTOM");
    native.handle("command", "debug_champ_select", () => answer());
    reads = () => native.names().filter((n) => n === "debug_champ_select").length;
  });
  afterEach(() => vi.useRealTimers());

  const tick = () => vi.advanceTimersByTimeAsync(kRoleDetectionPeriodMs);

  it("polls every 2 s only while enabled, and stores the switch", async () => {
    await tick();
    expect(reads()).toBe(0);
    setRoleAutoPick(true);
    expect(storage.roleAutoPick.get()).toBe(true);
    await tick();
    await tick();
    expect(reads()).toBe(2);
    expect(roleAutoPickStore.getState().detectedRole).toBe("bottom");
    setRoleAutoPick(false);
    await tick();
    expect(reads()).toBe(2);
  });

  it("fills an empty primary pick and ban from the role's plan, never replacing a choice", async () => {
    setRolePlan("bottom", { pick: "Jinx" });
    setRolePlan("bottom", { ban: "Draven" });
    expect(storage.roleProfiles.get()).toEqual({ bottom: { pick: "Jinx", ban: "Draven" } });
    draftStore.setState({ profiles: [{ ...defaultProfile(), pick_champ: "Ashe" }] });
    setRoleAutoPick(true);
    await tick();
    const active = activeProfile(draftStore.getState());
    expect([active.pick_champ, active.ban_champ]).toEqual(["Ashe", "Draven"]);
  });

  it("keeps the detected role through a failed read and detects again on the next", async () => {
    setRoleAutoPick(true);
    await tick();
    answer = () => {
      throw new Error("No active champ select session");
    };
    await tick();
    expect(roleAutoPickStore.getState().detectedRole).toBe("bottom");
    answer = () => session("UTILITY");
    await tick();
    expect(roleAutoPickStore.getState().detectedRole).toBe("utility");
    expect(reads()).toBe(3);
  });
});
