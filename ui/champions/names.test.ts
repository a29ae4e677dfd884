import { describe, expect, it } from "vitest";

import { catalogueStore } from "./catalogue";
import { kBuiltInChampionNames, mergeNames } from "./names";

describe("champion names", () => {
  it("start as the 173 built-in names in their written order, Locke last", () => {
    expect(kBuiltInChampionNames).toHaveLength(173);
    expect(new Set(kBuiltInChampionNames).size).toBe(173);
    expect(kBuiltInChampionNames.slice(0, 3)).toEqual(["Aatrox", "Ahri", "Akali"]);
    // "Amumu" before "Ambessa": not sorted until the first merge.
    expect(kBuiltInChampionNames.indexOf("Amumu")).toBeLessThan(
      kBuiltInChampionNames.indexOf("Ambessa"),
    );
    expect(kBuiltInChampionNames.at(-1)).toBe("Locke");
    expect(catalogueStore.getInitialState().names).toEqual(kBuiltInChampionNames);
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
