import { describe, expect, it } from "vitest";

import {
  chipTargetSlot,
  counterSuggestions,
  isProblemMessage,
  reasonLine,
  splitRiotId,
  threatStrength,
  threatTargetSlot,
  winRateTone,
  type CounterInputs,
} from "./suggestions";
import { rankText } from "../lib/rank-text";

const plan = (over: Partial<CounterInputs>): CounterInputs => ({
  pick: "",
  backupPick: "",
  ban: "",
  backupBan: "",
  queueHasBans: true,
  ...over,
});

describe("counter suggestions", () => {
  it.each([
    ["Aatrox, no bans", plan({ pick: "Aatrox" }), ["Vayne", "Olaf", "Fiora"]],
    ["Aatrox, Vayne banned", plan({ pick: "Aatrox", ban: "Vayne" }), ["Olaf", "Fiora", "Gwen"]],
    [
      "Anivia has no row: the backup's",
      plan({ pick: "Anivia", backupPick: "Zed" }),
      ["Lissandra", "Galio", "Malphite"],
    ],
    [
      "the backup pick is excluded",
      plan({ pick: "Darius", backupPick: "Vayne" }),
      ["Gwen", "Kayle", "Urgot"],
    ],
    [
      "rows run on into the backup's",
      plan({ pick: "Aatrox", backupPick: "Darius", ban: "Vayne", backupBan: "Olaf" }),
      ["Fiora", "Gwen", "Camille"],
    ],
    ["no pick at all", plan({ ban: "Zed" }), []],
  ])("%s", (_, inputs, expected) => {
    expect(counterSuggestions(inputs, ["Old"])).toEqual(expected);
  });

  it("keeps the previous chips for a queue without bans", () => {
    expect(counterSuggestions(plan({ pick: "Aatrox", queueHasBans: false }), ["Teemo"])).toEqual([
      "Teemo",
    ]);
  });
});

describe("reason line", () => {
  const inputs = {
    threats: [
      { champion: "Olaf", games_vs: 4, losses: 3, win_rate: 0.25, reason: "" },
      { champion: "Gwen", games_vs: 2, losses: 2, win_rate: 0, reason: "" },
    ],
    counters: ["Vayne", "Olaf"],
    pickLabel: "Aatrox",
    bans: ["Teemo", "", ""],
  };
  it.each([
    ["Olaf", "Personal threat: 3/4 losses"],
    ["Gwen", "Early personal data: 2 games"],
    ["Vayne", "Counter pick vs Aatrox"],
    ["Teemo", "Saved in your draft plan"],
    ["Zed", "Manual ban"],
  ])("%s: %s", (champion, expected) => {
    expect(reasonLine(champion, inputs)).toBe(expected);
  });
});

describe("ban slots for accepted suggestions", () => {
  const bans = (a: string, b: string, c: string) => ({ ban_champ: a, ban_backup: b, ban_third: c });
  it.each([
    [bans("", "", ""), "ban_champ", "ban_champ"],
    [bans("Zed", "", ""), "ban_backup", "ban_backup"],
    [bans("Zed", "Yone", ""), "ban_third", null],
    [bans("Zed", "Yone", "Ahri"), null, null],
    [bans("", "Yone", "Ahri"), "ban_champ", "ban_champ"],
  ])("%o: chip %s, threat %s", (slots, chip, threat) => {
    expect(chipTargetSlot(slots)).toBe(chip);
    expect(threatTargetSlot(slots)).toBe(threat);
  });
});

describe("texts", () => {
  it.each([
    [null, "Unranked"],
    [{ tier: "UNRANKED", division: "", league_points: 0, wins: 0, losses: 0 }, "Unranked"],
    [{ tier: "GOLD", division: "II", league_points: 45, wins: 1, losses: 1 }, "Gold II - 45 LP"],
    [{ tier: "MASTER", division: "", league_points: 210, wins: 1, losses: 1 }, "Master - 210 LP"],
  ])("rank text of %o is %s", (entry, expected) => {
    expect(rankText(entry)).toBe(expected);
  });

  it.each([
    [1, "early"],
    [2, "emerging"],
    [3, "strong"],
    [9, "strong"],
  ])("%i games is %s", (games, strength) => {
    expect(threatStrength(games)).toBe(strength);
  });

  it.each([
    [39, "red"],
    [40, "orange"],
    [49, "orange"],
    [50, "muted"],
  ])("%i%% win rate is %s", (percent, tone) => {
    expect(winRateTone(percent)).toBe(tone);
  });

  it.each([
    [" Faker#KR1 ", { name: "Faker", tag: "KR1" }],
    ["Faker # KR1 # extra", { name: "Faker", tag: "KR1" }],
    ["#KR1", { name: "", tag: "KR1" }],
    ["Faker", null],
  ])("pasting %j", (text, expected) => {
    expect(splitRiotId(text)).toEqual(expected);
  });

  it.each([
    ["Enter your Riot name first.", true],
    ["Set a pick first.", true],
    ["Error: timed out", true],
    ["Built your personal ban list from 12 games.", false],
  ])("%s is a problem: %s", (message, expected) => {
    expect(isProblemMessage(message)).toBe(expected);
  });
});
