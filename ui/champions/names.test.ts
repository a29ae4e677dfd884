import { describe, expect, it } from "vitest";

import { catalogueStore } from "./catalogue";
import { kBuiltInChampionNames, mergeNames } from "./names";

describe("champion names", () => {
  it("are what the catalogue offers before any list arrives; the first merge sorts them", () => {
    expect(catalogueStore.getInitialState().names).toEqual(kBuiltInChampionNames);
    const merged = mergeNames(kBuiltInChampionNames);
    expect(merged).toHaveLength(kBuiltInChampionNames.length);
    expect(new Set(merged)).toEqual(new Set(kBuiltInChampionNames));
    // Written with "Amumu" before "Ambessa"; merged in order.
    expect(merged.indexOf("Ambessa")).toBeLessThan(merged.indexOf("Amumu"));
  });

  it.each([
    { lists: [[" Ahri ", "Ahri", "", "   "]], merged: ["Ahri"] },
    {
      lists: [
        ["Zed", "ahri"],
        ["Ahri", "Zed "],
      ],
      merged: ["ahri", "Ahri", "Zed"],
    },
    {
      lists: [["Kog'Maw", "Kai'Sa", "K'Sante", "Jinx"]],
      merged: ["Jinx", "K'Sante", "Kai'Sa", "Kog'Maw"],
    },
    { lists: [[], []], merged: [] },
  ])("merge $lists", ({ lists, merged }) => {
    expect(mergeNames(...lists)).toEqual(merged);
  });
});
