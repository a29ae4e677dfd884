// The Data Dragon stand-in itself: what the other specs rely on it to answer.
import { expect, test } from "@playwright/test";

import { startDdragonStub } from "../../tools/ddragon-stub/ddragon-stub.mjs";
import type { DdragonStub } from "../../tools/ddragon-stub/ddragon-stub.mjs";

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
