import { describe, expect, it } from "vitest";

import { kBuiltInChampionNames } from "../champions/names";
import { counterRow, kCounterTable } from "./counter-table";

const kWithoutRow = [
  "Anivia",
  "Fiddlesticks",
  "Karthus",
  "Swain",
  "Trundle",
  "Vladimir",
  "Zaahen",
  "Zilean",
  "Locke",
];

describe("counter table", () => {
  it("has a row for every built-in champion but the nine without one", () => {
    const expected = kBuiltInChampionNames.filter((n) => !kWithoutRow.includes(n)).sort();
    expect([...kCounterTable.keys()].sort()).toEqual(expected);
    for (const name of kWithoutRow) expect(counterRow(name)).toEqual([]);
  });

  it("gives every row five distinct known champions other than its own", () => {
    const known = new Set(kBuiltInChampionNames);
    for (const [row, bans] of kCounterTable) {
      expect(new Set(bans).size, row).toBe(5);
      expect(bans.includes(row), row).toBe(false);
      for (const ban of bans) expect(known.has(ban), `${row}: ${ban}`).toBe(true);
    }
  });

  it.each([
    ["Aatrox", ["Vayne", "Olaf", "Fiora", "Gwen", "Camille"]],
    ["Darius", ["Vayne", "Gwen", "Kayle", "Urgot", "Malphite"]],
    ["Malphite", ["Vayne", "Fiora", "Kog'Maw", "Gwen", "Urgot"]],
    ["Zed", ["Lissandra", "Galio", "Malphite", "Vex", "Anivia"]],
    ["Yasuo", ["Malphite", "Renekton", "Pantheon", "Lissandra", "Galio"]],
    ["Lee Sin", ["Warwick", "Hecarim", "Graves", "Vi", "Jarvan IV"]],
    ["Master Yi", ["Rammus", "Warwick", "Amumu", "Jax", "Lee Sin"]],
    ["Thresh", ["Nautilus", "Blitzcrank", "Leona", "Morgana", "Pyke"]],
    ["Syndra", ["Zed", "Talon", "LeBlanc", "Fizz", "Kassadin"]],
    ["Kai'Sa", ["Draven", "Caitlyn", "Lucian", "Miss Fortune", "Blitzcrank"]],
    ["Renata Glasc", ["Blitzcrank", "Thresh", "Nautilus", "Leona", "Pyke"]],
    ["Viego", ["Lee Sin", "Warwick", "Hecarim", "Graves", "Vi"]],
  ])("keeps the listed row of %s", (champion, bans) => {
    expect(counterRow(champion)).toEqual(bans);
  });
});
