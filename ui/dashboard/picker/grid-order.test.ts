import { describe, expect, it } from "vitest";

import { defaultProfile } from "../../state/draft";
import { cardState } from "./card-state";
import { gridCells, gridOrder, reorderChampions, type GridQuery } from "./grid-order";

const names = ["Ahri", "Darius", "Garen", "Jinx", "Locke", "Lux", "Zed"];
const query = (q: Partial<GridQuery>): GridQuery => ({
  search: "",
  classFilter: null,
  sortMode: "alpha",
  champOrder: [],
  ...q,
});

describe("grid order", () => {
  it.each<[string, Partial<GridQuery>, string[]]>([
    ["catalogue order", {}, names],
    ["search, any case", { search: "  LU " }, ["Lux"]],
    ["class filter (second class counts)", { classFilter: "tank" }, ["Darius", "Garen"]],
    ["Locke matches no class", { classFilter: "assassin" }, ["Ahri", "Zed"]],
    [
      "role sort, classless last",
      { sortMode: "role" },
      ["Zed", "Darius", "Garen", "Ahri", "Lux", "Jinx", "Locke"],
    ],
    [
      "custom order first, others after in text order",
      { champOrder: ["Zed", "Lux"] },
      ["Zed", "Lux", "Ahri", "Darius", "Garen", "Jinx", "Locke"],
    ],
    [
      "custom order ignored while searching",
      { champOrder: ["Zed", "Lux"], search: "a" },
      ["Ahri", "Darius", "Garen"],
    ],
    [
      "custom order ignored under a filter",
      { champOrder: ["Lux", "Ahri"], classFilter: "mage" },
      ["Ahri", "Lux"],
    ],
    [
      "custom order ignored in role sort",
      { champOrder: ["Locke"], sortMode: "role" },
      ["Zed", "Darius", "Garen", "Ahri", "Lux", "Jinx", "Locke"],
    ],
  ])("%s", (_, q, expected) => {
    expect(gridOrder(names, query(q))).toEqual(expected);
  });
});

describe("drag reordering", () => {
  it.each<[string, string[], string, string, string[] | null]>([
    [
      "forward drop lands where the target stood",
      [],
      "Ahri",
      "Jinx",
      ["Darius", "Garen", "Jinx", "Ahri", "Locke", "Lux", "Zed"],
    ],
    [
      "backward drop",
      [],
      "Zed",
      "Darius",
      ["Ahri", "Zed", "Darius", "Garen", "Jinx", "Locke", "Lux"],
    ],
    [
      "stored order comes first",
      ["Lux", "Zed"],
      "Ahri",
      "Zed",
      ["Lux", "Ahri", "Zed", "Darius", "Garen", "Jinx", "Locke"],
    ],
    ["a drop on itself changes nothing", ["Lux"], "Lux", "Lux", null],
  ])("%s", (_, order, dragged, target, expected) => {
    expect(reorderChampions(order, names, dragged, target)).toEqual(expected);
  });
});

describe("card state", () => {
  const choices = {
    ...defaultProfile(),
    pick_champ: "Ahri",
    pick_backup: "Ahri",
    ban_backup: "Zed",
  };
  it.each([
    ["Ahri", "pick_backup", { badge: "P1", picked: true, banned: false, covered: false }],
    ["Ahri", "ban_champ", { badge: "P1", picked: true, banned: false, covered: true }],
    ["Zed", "pick_champ", { badge: "B2", picked: false, banned: true, covered: true }],
    ["Zed", "ban_third", { badge: "B2", picked: false, banned: true, covered: false }],
    ["Lux", "ban_champ", { badge: null, picked: false, banned: false, covered: false }],
  ] as const)("%s with target %s", (name, target, expected) => {
    expect(cardState(name, choices, target)).toEqual(expected);
  });
});

describe("grid cells", () => {
  // Each query's cells against the unfiltered query whose order they keep.
  it.each<[string, Partial<GridQuery>, Partial<GridQuery>]>([
    ["search", { search: "a" }, {}],
    ["class filter", { classFilter: "tank" }, {}],
    [
      "search and filter in role order",
      { search: "e", classFilter: "mage", sortMode: "role" },
      { sortMode: "role" },
    ],
    ["custom order unfiltered", { champOrder: ["Zed", "Lux"] }, { champOrder: ["Zed", "Lux"] }],
    ["custom order searched: text order", { search: "u", champOrder: ["Zed", "Lux"] }, {}],
    ["nothing matches", { search: "qq" }, {}],
  ])("%s: every champion once, the shown ones as the grid orders them", (_, q, unfiltered) => {
    const cells = gridCells(names, query(q));
    expect(cells.map((c) => c.name)).toEqual(gridOrder(names, query(unfiltered)));
    expect(cells.filter((c) => !c.hidden).map((c) => c.name)).toEqual(gridOrder(names, query(q)));
  });
});
