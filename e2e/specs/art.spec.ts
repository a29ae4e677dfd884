import { existsSync, readFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";

import { expect, test } from "../fixtures/harness";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

const kVersion = "15.24.1";

test("once the page has prepared the art cache, the picker draws icons through /art", async ({
  appPage,
  bridge,
  ddragon,
  stack,
}) => {
  const app = new App(appPage);
  const plan = new DraftPlan(appPage);
  await app.workspace.expectConnected();
  await plan.openPicker("Primary Pick");
  await plan.picker.search.fill("Nu");

  // The page asks for the cache a few seconds after its champion list settles; every portrait
  // then turns from Data Dragon's address into a file of the program's own server.
  const onArt = (name: string) =>
    expect(plan.picker.portrait(name)).toHaveAttribute(
      "src",
      new RegExp(`^${stack.baseUrl}/art\\?path=`),
      { timeout: 30_000 },
    );
  await onArt("Nunu & Willump");
  const src = (await plan.picker.portrait("Nunu & Willump").getAttribute("src")) as string;
  await expect
    .poll(() =>
      plan.picker.portrait("Nunu & Willump").evaluate((img: HTMLImageElement) => img.naturalWidth),
    )
    .toBe(120);

  // The file behind it: the champion's key, in one folder per version under the data folder.
  const file = new URL(src).searchParams.get("path") as string;
  expect(dirname(dirname(file))).toBe(join(stack.dataDir, "champion-cache"));
  expect(basename(file)).toBe("Nunu.png");
  expect(ddragon.requests().map((r) => r.path)).toContain(`/cdn/${kVersion}/img/champion/Nunu.png`);
  const served = await appPage.evaluate(async (u) => {
    const response = await fetch(u);
    return { status: response.status, bytes: [...new Uint8Array(await response.arrayBuffer())] };
  }, src);
  expect(served.status).toBe(200);
  expect(Buffer.from(served.bytes).equals(readFileSync(file))).toBe(true);
  // The data_dir setting is obeyed: nothing went to the default folder under HOME.
  expect(existsSync(join(stack.home, ".local/share/com.brisvane.app"))).toBe(false);

  // Asked again, the cache answers from the disk and downloads nothing.
  ddragon.clearRequests();
  const again = await bridge.invoke<Record<string, string>>("prepare_champion_art_cache", {
    version: kVersion,
    champions: [{ name: "Nunu & Willump", key: "Nunu" }],
  });
  expect(again).toEqual({ "Nunu & Willump": file });
  expect(ddragon.requests().filter((r) => r.path.endsWith("/Nunu.png"))).toEqual([]);

  // The route hands out cached icons to token holders and nothing else.
  const refused: { url: URL; status: number }[] = [];
  const withoutToken = new URL(src);
  withoutToken.searchParams.delete("token");
  refused.push({ url: withoutToken, status: 403 });
  for (const path of [stack.settingsFile, `${dirname(file)}/../../../settings.json`, "Nunu.png"]) {
    const outside = new URL(src);
    outside.searchParams.set("path", path);
    refused.push({ url: outside, status: 404 });
  }
  for (const r of refused) {
    const response = await fetch(r.url);
    expect(response.status, r.url.toString()).toBe(r.status);
    expect(await response.text(), r.url.toString()).not.toContain("ddragon_base_url");
  }
});
