import type { Page } from "@playwright/test";

import { expect, test } from "../fixtures/harness";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";
import { SetupDialog } from "../pages/setup-dialog";

// A new user: nothing in local storage, so first-run setup is due for the guest and for the
// simulator's account.
test.use({ pageStorage: {} });

interface Summoner {
  puuid: string;
  gameName: string;
}

const storedItem = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key);

test("a first start opens setup by itself in Dark Gold, and its steps lead through the picker to Finish", async ({
  appPage,
  sim,
  pageErrors,
  artifactPath,
}) => {
  const app = new App(appPage);
  const setup = new SetupDialog(appPage);
  const plan = new DraftPlan(appPage);
  const summoner = await sim.control<Summoner>("GET", "/lol-summoner/v1/current-summoner");

  await expect(setup.root).toBeVisible();
  expect(await app.theme()).toBe("dark-gold");
  expect((await app.rootProperty("--gold")).toUpperCase()).toBe("#C89B3C");
  await expect(setup.root).toContainText("First-run setup");
  await expect(setup.step("Connect League")).toContainText("Detected", { timeout: 12_000 });
  await expect(setup.step("Choose your game mode")).toContainText("This queue has pick and ban.");
  await expect(setup.gameMode.locator("option:checked")).toHaveText("Ranked Solo/Duo");
  await setup.expectFinishDisabled();
  await appPage.screenshot({ path: artifactPath("setup-first-start.png") });

  // The pick step hands over to the picker on the primary pick and closes setup.
  await setup.firstPick.click();
  await expect(setup.root).toBeHidden();
  await expect(plan.picker.root).toContainText("Primary Pick - Click a champion");
  await plan.picker.choose("Ahri");
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: Ahri");

  // Dismissed in this run, it comes back only through "Setup"; a ranked queue still needs a ban.
  await appPage.getByRole("button", { name: "Setup", exact: true }).click();
  await expect(setup.step("Choose your first pick")).toContainText("Primary pick configured.");
  await setup.expectFinishDisabled();
  await setup.firstBan.click();
  await expect(plan.picker.root).toContainText("Primary Ban - Click a champion");
  await plan.picker.choose("Yasuo");

  await appPage.getByRole("button", { name: "Setup", exact: true }).click();
  await expect(setup.step("Choose your first ban")).toContainText("Primary ban configured.");
  await setup.expectFinishEnabled();
  await setup.finish.click();
  await expect(setup.root).toBeHidden();
  // The simulator's account was detected, so the flag is that account's, not the guest's.
  expect(await storedItem(appPage, `setup_complete_${summoner.puuid}`)).toBe("true");
  expect(await storedItem(appPage, "setup_complete_guest")).toBeNull();

  // Done for this account: the next start does not open it, and the Automation tab offers no
  // "Continue first-run setup".
  await appPage.reload();
  await app.titleBar.expectProfile(summoner.gameName, 187);
  await app.workspace.openTab("Automation");
  await expect(appPage.getByRole("button", { name: "Continue first-run setup" })).toBeHidden();
  await expect(setup.root).toBeHidden();
  expect(pageErrors).toEqual([]);
});

test("Finish setup waits for the League client, and a queue without bans has no ban step", async ({
  appPage,
  sim,
}) => {
  const app = new App(appPage);
  const setup = new SetupDialog(appPage);
  const plan = new DraftPlan(appPage);
  await sim.stop();
  await appPage.reload();
  await app.titleBar.expectClientMissing();
  await expect(setup.root).toBeVisible();
  await expect(setup.step("Connect League")).toContainText("Open League and sign in.");

  await setup.gameMode.selectOption({ label: "Co-op vs AI (Intro)" });
  await expect(setup.step("Choose your game mode")).toContainText("This queue has picks only.");
  await expect(setup.firstBan).toBeHidden();
  await setup.firstPick.click();
  await plan.picker.choose("Garen");

  // Everything but the client is there: still disabled.
  await app.workspace.openTab("Automation");
  await appPage.getByRole("button", { name: "Continue first-run setup" }).click();
  await expect(setup.step("Choose your first pick")).toContainText("Primary pick configured.");
  await setup.expectFinishDisabled();

  await sim.start();
  await expect(setup.step("Connect League")).toContainText("Detected Brisvane Tester", {
    timeout: 12_000,
  });
  await setup.expectFinishEnabled();
  await setup.finish.click();
  await expect(setup.root).toBeHidden();
  await expect(appPage.getByRole("button", { name: "Continue first-run setup" })).toBeHidden();
});
