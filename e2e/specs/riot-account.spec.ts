import type { Page } from "@playwright/test";

import { expect, test } from "../fixtures/harness";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";
import { SetupDialog } from "../pages/setup-dialog";

interface Summoner {
  puuid: string;
  gameName: string;
  tagLine: string;
}

const kSecond = { puuid: "e2e-second-account-puuid", gameName: "Second Tester", tagLine: "EUW" };

// The second account's values from an earlier run on this machine: Normal Draft, Garen.
const kSecondStored = {
  profiles: [
    {
      id: "default",
      name: "Default",
      pick_champ: "Garen",
      pick_backup: "",
      pick_third: "",
      ban_champ: "Zed",
      ban_backup: "",
      ban_third: "",
    },
  ],
  activeProfileId: "default",
  gameModeIdx: 2,
  roleProfiles: {},
  queueProfileMap: {},
};

const stored = (page: Page, puuid: string) =>
  page.evaluate(
    (key) => JSON.parse(localStorage.getItem(key) ?? "null"),
    `riot_account_settings_${puuid}`,
  );

test("each Riot account signed in to the client gets its own draft values back", async ({
  stack,
  sim,
  page,
}) => {
  // The page notices a new account at its next profile read, at most every 30 s.
  test.setTimeout(150_000);
  const first = await sim.control<Summoner>("GET", "/lol-summoner/v1/current-summoner");
  // This version was seen before, so no release notes cover the frame.
  const version = await stack.bridge.shell<string>("app.version");
  await page.addInitScript(
    ([firstPuuid, secondPuuid, secondStored, seen]) => {
      localStorage.setItem(`setup_complete_${firstPuuid}`, "true");
      localStorage.setItem("setup_complete_guest", "true");
      localStorage.setItem(`riot_account_settings_${secondPuuid}`, secondStored);
      localStorage.setItem("last_seen_app_version", seen);
    },
    [first.puuid, kSecond.puuid, JSON.stringify(kSecondStored), version] as const,
  );
  await page.goto(stack.url);
  const app = new App(page);
  const plan = new DraftPlan(page);
  const setup = new SetupDialog(page);

  // The first account's plan, written back under its puuid.
  await app.titleBar.expectProfile(first.gameName, 187);
  await plan.chooseGameMode("Ranked Flex");
  await plan.choose("Primary Pick", "Ahri");
  await expect
    .poll(() => stored(page, first.puuid))
    .toMatchObject({ gameModeIdx: 1, profiles: [{ pick_champ: "Ahri" }] });

  // The client signs in to the second account: its stored values come back, and setup opens by
  // itself because that account never finished it.
  await sim.control("POST", "/sim/account", kSecond);
  await app.titleBar.expectProfile(kSecond.gameName, 187, 40_000);
  await expect(setup.root).toBeVisible();
  await setup.explore.click();
  await expect(plan.gameMode.locator("option:checked")).toHaveText("Normal Draft");
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: Garen");
  await expect(plan.slot("Primary Ban")).toHaveAccessibleName("Primary Ban: Zed");
  await plan.choose("Primary Pick", "Lux");
  await expect
    .poll(() => stored(page, kSecond.puuid))
    .toMatchObject({ gameModeIdx: 2, profiles: [{ pick_champ: "Lux", ban_champ: "Zed" }] });
  // The first account's values were not touched by the second's changes.
  expect(await stored(page, first.puuid)).toMatchObject({
    gameModeIdx: 1,
    profiles: [{ pick_champ: "Ahri" }],
  });

  // Back to the first account: its plan returns and setup stays closed (it finished it).
  await sim.control("POST", "/sim/account", {
    puuid: first.puuid,
    gameName: first.gameName,
    tagLine: first.tagLine,
  });
  await app.titleBar.expectProfile(first.gameName, 187, 40_000);
  await expect(plan.gameMode.locator("option:checked")).toHaveText("Ranked Flex");
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: Ahri");
  await expect(setup.root).toBeHidden();
});
