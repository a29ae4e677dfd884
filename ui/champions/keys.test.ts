import { describe, expect, it } from "vitest";

import { artCacheKey, championKey, iconKey } from "./keys";

const ddragonKeys = { "Kai'Sa": "KaisaFromList", Fiddlesticks: "Fiddlesticks", Zed: "" };

describe("Data Dragon keys", () => {
  it.each([
    // name, from the name alone, with Data Dragon's list, for the art cache
    ["Bel'Veth", "Belveth", "Belveth", "Belveth"],
    ["Cho'Gath", "Chogath", "Chogath", "Chogath"],
    ["Kai'Sa", "Kaisa", "KaisaFromList", "KaisaFromList"],
    ["Kha'Zix", "Khazix", "Khazix", "Khazix"],
    ["LeBlanc", "Leblanc", "Leblanc", "Leblanc"],
    ["Nunu & Willump", "Nunu", "Nunu", "Nunu"],
    ["Renata Glasc", "Renata", "Renata", "Renata"],
    ["Vel'Koz", "Velkoz", "Velkoz", "Velkoz"],
    ["Wukong", "MonkeyKing", "MonkeyKing", "MonkeyKing"],
    ["Aurelion Sol", "AurelionSol", "AurelionSol", "AurelionSol"],
    ["Dr. Mundo", "DrMundo", "DrMundo", "DrMundo"],
    ["K'Sante", "KSante", "KSante", "KSante"],
    ["Fiddlesticks", "Fiddlesticks", "Fiddlesticks", "FiddleSticks"],
    // An empty id from the list does not count as known.
    ["Zed", "Zed", "Zed", "Zed"],
    // Names that are also Object members are plain names.
    ["constructor", "constructor", "constructor", "constructor"],
  ])("%s", (name, icon, grid, art) => {
    expect(iconKey(name)).toBe(icon);
    expect(championKey(name, ddragonKeys)).toBe(grid);
    expect(artCacheKey(name, ddragonKeys)).toBe(art);
  });
});
