// The Data Dragon stand-in itself: what the other specs rely on it to answer.
import { expect, test } from "@playwright/test";

import { startDdragonStub } from "../../tools/ddragon-stub/ddragon-stub.mjs";
import type { DdragonStub } from "../../tools/ddragon-stub/ddragon-stub.mjs";
import { kAlwaysPresentNames, kBuiltInChampionNames } from "../../ui/champions/names";

let stub: DdragonStub;
test.beforeAll(async () => {
  stub = await startDdragonStub();
});
test.afterAll(async () => {
  await stub.close();
});

test("answers known files, refuses the rest, and survives a malformed address", async () => {
  const cases: { path: string; status: number; type?: RegExp }[] = [
    { path: "/api/versions.json", status: 200, type: /^application\/json/ },
    { path: "/cdn/15.24.1/data/en_US/champion.json", status: 200, type: /^application\/json/ },
    { path: "/cdn/15.24.1/img/champion/Ahri.png", status: 200, type: /^image\/png$/ },
    // The art cache asks for FiddleSticks where the list says Fiddlesticks.
    { path: "/cdn/15.24.1/img/champion/FiddleSticks.png", status: 200, type: /^image\/png$/ },
    { path: "/cdn/15.24.1/img/champion/NotAChampion.png", status: 404 },
    { path: "/cdn/15.24.1/img/champion/%E0%A4%A.png", status: 400 },
    { path: "/cdn/15.24.1/data/en_US/champion/%ZZ.json", status: 400 },
  ];
  for (const c of cases) {
    const response = await fetch(stub.url + c.path);
    expect(response.status, c.path).toBe(c.status);
    if (c.type) expect(response.headers.get("content-type"), c.path).toMatch(c.type);
  }
  // Still serving after the malformed ones.
  expect((await fetch(`${stub.url}/api/versions.json`)).status).toBe(200);
  expect(stub.requests().map((r) => r.path)).toEqual([
    ...cases.map((c) => c.path),
    "/api/versions.json",
  ]);
});

test("faults answer the next matching requests only, then the normal answer returns", async () => {
  stub.reset();
  stub.addFault({ pathPrefix: "/cdn/15.24.1/img/", status: 503, count: 2 });
  const statuses: number[] = [];
  for (let i = 0; i < 3; i++) {
    statuses.push((await fetch(`${stub.url}/cdn/15.24.1/img/champion/Lux.png`)).status);
  }
  expect(statuses).toEqual([503, 503, 200]);
  expect((await fetch(`${stub.url}/api/versions.json`)).status).toBe(200);
});

test("lists every champion the page can show, and serves each one's icon and art", async () => {
  stub.reset();
  const list = (await (await fetch(`${stub.url}/cdn/15.24.1/data/en_US/champion.json`)).json()) as {
    data: Record<string, { id: string; name: string }>;
  };
  const champions = Object.values(list.data);
  expect(champions.map((c) => c.name)).toEqual(
    expect.arrayContaining([...kBuiltInChampionNames, ...kAlwaysPresentNames]),
  );
  const missing: string[] = [];
  for (const { id } of champions) {
    for (const path of [
      `/cdn/15.24.1/img/champion/${id}.png`,
      `/cdn/img/champion/splash/${id}_0.jpg`,
      `/cdn/img/champion/loading/${id}_0.jpg`,
    ]) {
      const response = await fetch(stub.url + path);
      if (response.status !== 200) missing.push(`${path}: ${response.status}`);
    }
  }
  expect(missing).toEqual([]);
});

test("voice lines are short sounds the browser plays, for known champions only", async ({
  page,
}) => {
  const vo = (key: string, kind: string) =>
    `/latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-vo/${key}/${kind}.ogg`;
  const dialog = (key: string, kind: string) =>
    `/latest/game/assets/characters/${key}/dialog/${key}_${kind}.ogg`;
  const cases = [
    { path: vo("ahri", "ban"), status: 200 },
    { path: vo("monkeyking", "firstpick"), status: 200 },
    { path: dialog("locke", "ban"), status: 200 },
    { path: vo("notachampion", "ban"), status: 404 },
    { path: vo("ahri", "victory"), status: 404 },
    { path: "/latest/game/assets/characters/ahri/dialog/zed_ban.ogg", status: 404 },
  ];
  for (const c of cases) {
    const response = await fetch(stub.url + c.path);
    expect(response.status, c.path).toBe(c.status);
    if (c.status === 200) expect(response.headers.get("content-type"), c.path).toBe("audio/ogg");
  }
  await page.goto(`${stub.url}/api/versions.json`);
  const decoded = await page.evaluate(
    (paths) =>
      Promise.all(
        paths.map(async (path) => {
          const bytes = await (await fetch(path)).arrayBuffer();
          const sound = await new OfflineAudioContext(1, 1, 16000).decodeAudioData(bytes);
          const samples = sound.getChannelData(0);
          return { seconds: sound.duration, peak: Math.max(...samples.map(Math.abs)) };
        }),
      ),
    cases.filter((c) => c.status === 200).map((c) => c.path),
  );
  for (const sound of decoded) {
    expect(sound.seconds).toBeGreaterThan(0.2);
    expect(sound.seconds).toBeLessThan(1);
    expect(sound.peak).toBeGreaterThan(0.1);
  }
});
