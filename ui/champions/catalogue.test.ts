import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { createMemoryBackend, storage, installStorageBackend } from "../storage/local";
import {
  catalogueStore,
  kDefaultDdragonVersion,
  loadCatalogue,
  parseChampionData,
} from "./catalogue";
import { kBuiltInChampionNames } from "./names";

const kBase = "https://ddragon.test/";

type Answer = { status: number; body: unknown } | Error;

// A Data Dragon stand-in: answers by path; a path can be held until the test releases it.
function dataDragon(answers: Record<string, Answer>) {
  const held = new Map<string, () => void>();
  const holding = new Set<string>();
  const requested: string[] = [];
  const fetcher = async (input: RequestInfo | URL): Promise<Response> => {
    const path = String(input).slice(kBase.length);
    requested.push(path);
    if (holding.has(path)) await new Promise<void>((resolve) => held.set(path, resolve));
    const answer = answers[path] ?? { status: 404, body: null };
    if (answer instanceof Error) throw answer;
    return new Response(JSON.stringify(answer.body), { status: answer.status });
  };
  return {
    fetcher: fetcher as typeof fetch,
    requested,
    hold: (path: string) => holding.add(path),
    release: (path: string) => held.get(path)?.(),
  };
}

const champions = (...entries: [string, string][]) => ({
  status: 200,
  body: { data: Object.fromEntries(entries.map(([name, id]) => [id, { name, id }])) },
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
async function settled() {
  for (let i = 0; i < 10; i++) await settle();
}

describe("catalogue loading", () => {
  let stop = () => {};

  beforeEach(() => {
    installStorageBackend(createMemoryBackend());
    catalogueStore.setState(catalogueStore.getInitialState(), true);
  });
  afterEach(() => stop());

  it("takes the newest version, its champion list and keeps a copy for that version", async () => {
    const dd = dataDragon({
      "api/versions.json": { status: 200, body: ["16.12.1", "16.11.1"] },
      "cdn/16.12.1/data/en_US/champion.json": champions(["Zed", "Zed"], ["Kai'Sa", "Kaisa"]),
    });
    stop = loadCatalogue(kBase, dd.fetcher);
    await settled();
    const state = catalogueStore.getState();
    expect(state.version).toBe("16.12.1");
    expect(state.names).toEqual(["Kai'Sa", "Locke", "Zed"]);
    expect(state.keys).toEqual({ Zed: "Zed", "Kai'Sa": "Kaisa" });
    expect(storage.ddragonChampions.get("16.12.1")).toEqual({
      names: ["Kai'Sa", "Locke", "Zed"],
      keys: { Zed: "Zed", "Kai'Sa": "Kaisa" },
    });
  });

  it("shows the stored copy of the version until Data Dragon answers, and keeps it on failure", async () => {
    storage.ddragonChampions.set(kDefaultDdragonVersion, [" Ahri", "Zed"], { Ahri: "Ahri" });
    const dd = dataDragon({
      "api/versions.json": new Error("offline"),
      "cdn/16.11.1/data/en_US/champion.json": { status: 500, body: null },
    });
    stop = loadCatalogue(kBase, dd.fetcher);
    await settled();
    expect(dd.requested).toContain("cdn/16.11.1/data/en_US/champion.json");
    expect(catalogueStore.getState().version).toBe(kDefaultDdragonVersion);
    expect(catalogueStore.getState().names).toEqual(["Ahri", "Locke", "Zed"]);
    expect(catalogueStore.getState().keys).toEqual({ Ahri: "Ahri" });
  });

  it.each([
    ["text that is not JSON", "{not json"],
    ["an empty names array", JSON.stringify({ names: [], keys: {} })],
    ["names that are not texts", JSON.stringify({ names: [1, 2], keys: {} })],
  ])("ignores a stored copy holding %s", async (_, text) => {
    const backend = createMemoryBackend();
    backend.setItem(`ddragon_champions_${kDefaultDdragonVersion}`, text);
    installStorageBackend(backend);
    stop = loadCatalogue(kBase, dataDragon({}).fetcher);
    await settled();
    expect(catalogueStore.getState().names).toEqual(kBuiltInChampionNames);
  });

  it("keeps the built-in names when Data Dragon is unreachable", async () => {
    stop = loadCatalogue(kBase, (async () => {
      throw new TypeError("network down");
    }) as typeof fetch);
    await settled();
    expect(catalogueStore.getState().names).toEqual(kBuiltInChampionNames);
    expect(catalogueStore.getState().version).toBe(kDefaultDdragonVersion);
  });

  it("drops a champion list that arrives after the version changed again", async () => {
    const dd = dataDragon({
      "api/versions.json": { status: 200, body: ["16.12.1"] },
      "cdn/16.12.1/data/en_US/champion.json": champions(["Old", "Old"]),
      "cdn/16.13.1/data/en_US/champion.json": champions(["New", "New"]),
    });
    dd.hold("cdn/16.12.1/data/en_US/champion.json");
    stop = loadCatalogue(kBase, dd.fetcher);
    await settled();
    catalogueStore.getState().setVersion("16.13.1");
    await settled();
    dd.release("cdn/16.12.1/data/en_US/champion.json");
    await settled();
    expect(catalogueStore.getState().names).toEqual(["Locke", "New"]);
    expect(storage.ddragonChampions.get("16.12.1")).toBeNull();
  });

  it("drops answers after the teardown", async () => {
    const dd = dataDragon({
      "api/versions.json": { status: 200, body: ["16.12.1"] },
      "cdn/16.12.1/data/en_US/champion.json": champions(["Zed", "Zed"]),
    });
    dd.hold("api/versions.json");
    loadCatalogue(kBase, dd.fetcher)();
    dd.release("api/versions.json");
    await settled();
    expect(catalogueStore.getState().version).toBe(kDefaultDdragonVersion);
    expect(dd.requested).not.toContain("cdn/16.12.1/data/en_US/champion.json");
  });
});

describe("catalogue merges", () => {
  beforeEach(() => catalogueStore.setState(catalogueStore.getInitialState(), true));

  it("adds a new champion from the League client without removing any name", () => {
    catalogueStore.getState().replace(["Ahri", "Locke", "Zed"], {});
    catalogueStore.getState().addClientNames(["Zed", " Newcomer "]);
    expect(catalogueStore.getState().names).toEqual(["Ahri", "Locke", "Newcomer", "Zed"]);
  });

  it("keeps the list's identity when a source brings nothing new", () => {
    catalogueStore.getState().replace(["Ahri", "Locke"], { Ahri: "Ahri" });
    const { names, keys } = catalogueStore.getState();
    catalogueStore.getState().addClientNames(["Ahri"]);
    catalogueStore.getState().replace(["Ahri", "Locke"], { Ahri: "Ahri" });
    expect(catalogueStore.getState().names).toBe(names);
    expect(catalogueStore.getState().keys).toBe(keys);
  });

  it("reads Data Dragon's list: names always, keys where both are given, Locke added", () => {
    expect(
      parseChampionData({
        data: {
          A: { name: "Ahri", id: "Ahri" },
          B: { name: "Bard" },
          C: { id: "Nameless" },
          D: null,
        },
      }),
    ).toEqual({ names: ["Ahri", "Bard", "Locke"], keys: { Ahri: "Ahri" } });
    expect(parseChampionData("garbage")).toEqual({ names: ["Locke"], keys: {} });
  });
});
