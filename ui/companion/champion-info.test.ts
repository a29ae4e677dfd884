import { describe, expect, it } from "vitest";

import {
  buildStatsSlug,
  buildStatsUrl,
  championDataUrl,
  parseChampionDetails,
  splashUrl,
  toggleChampionInfo,
  championInfoStore,
  wikiUrl,
  withImportedTips,
} from "./champion-info";

describe("addresses", () => {
  it.each([
    ["Dr. Mundo", "dr-mundo"],
    ["Kai'Sa", "kaisa"],
    ["Nunu & Willump", "nunu-&-willump"],
    ["Twisted Fate", "twisted-fate"],
  ])("build page slug of %s is %s", (name, slug) => {
    expect(buildStatsSlug(name)).toBe(slug);
  });

  it("joins the champion paths to their sites", () => {
    expect(buildStatsUrl("https://stats.example/", "Lee Sin")).toBe(
      "https://stats.example/lol/champions/lee-sin/build",
    );
    expect(wikiUrl("https://wiki.example", "Kog'Maw")).toBe("https://wiki.example/en-us/Kog%27Maw");
    expect(wikiUrl("https://wiki.example", "Miss Fortune")).toBe(
      "https://wiki.example/en-us/Miss_Fortune",
    );
    expect(championDataUrl("http://dd", "15.1.1", "Wukong")).toBe(
      "http://dd/cdn/15.1.1/data/en_US/champion/MonkeyKing.json",
    );
    expect(splashUrl("http://dd", "Kai'Sa")).toBe("http://dd/cdn/img/champion/splash/Kaisa_0.jpg");
  });
});

describe("champion data", () => {
  const file = {
    data: {
      Ahri: {
        title: "the Nine-Tailed Fox",
        passive: { name: "Essence Theft", image: { full: "Ahri_P.png" } },
        spells: ["Q", "W", "E", "R", "X"].map((k) => ({
          name: `Ahri ${k}`,
          image: { full: `Ahri${k}.png` },
        })),
        allytips: ["Use Charm first."],
        enemytips: ["Dodge the Charm.", 4],
      },
    },
  };

  it("reads the title, passive, four spells and tips of its key", () => {
    expect(parseChampionDetails(file, "Ahri")).toEqual({
      title: "the Nine-Tailed Fox",
      passive: { name: "Essence Theft", image: "Ahri_P.png" },
      spells: ["Q", "W", "E", "R"].map((k) => ({ name: `Ahri ${k}`, image: `Ahri${k}.png` })),
      allyTips: ["Use Charm first."],
      enemyTips: ["Dodge the Charm."],
    });
    expect(parseChampionDetails(file, "Zed")).toBeNull();
    expect(parseChampionDetails("not json", "Ahri")).toBeNull();
  });
});

describe("imported tips", () => {
  const tips = { allyTips: ["A1", "A2"], enemyTips: ["E1"] };
  it.each([
    ["", tips, "=== Playing Ahri ===\n• A1\n• A2\n\n=== Playing Against Ahri ===\n• E1"],
    ["Mine", { allyTips: ["A1"], enemyTips: [] }, "Mine\n\n=== Playing Ahri ===\n• A1"],
    ["", { allyTips: [], enemyTips: ["E1"] }, "\n=== Playing Against Ahri ===\n• E1"],
    ["Mine", { allyTips: [], enemyTips: [] }, "Mine"],
  ])("note %j", (note, details, expected) => {
    expect(withImportedTips(note, "Ahri", details)).toBe(expected);
  });
});

describe("info popup", () => {
  it("toggles for the same champion and switches to another", () => {
    toggleChampionInfo("Ahri");
    expect(championInfoStore.getState().infoChampion).toBe("Ahri");
    toggleChampionInfo("Zed");
    expect(championInfoStore.getState().infoChampion).toBe("Zed");
    toggleChampionInfo("Zed");
    expect(championInfoStore.getState().infoChampion).toBeNull();
  });
});
