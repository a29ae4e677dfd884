import { expect, type Locator, type Page } from "@playwright/test";

import { test } from "../fixtures/harness";
import type { Sim } from "../fixtures/sim";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

// The dodge timer bar above every tab.
class DodgeTimerBar {
  readonly root: Locator;
  readonly remaining: Locator;
  readonly progress: Locator;

  constructor(page: Page) {
    this.root = page.getByTestId("dodge-timer");
    this.remaining = page.getByTestId("dodge-remaining");
    this.progress = this.root.getByRole("progressbar");
  }

  async addManual(kind: "Short timer" | "Long timer") {
    await this.root.getByRole("button", { name: "Add a timer manually" }).click();
    await this.root.getByRole("button", { name: new RegExp(`^${kind}`) }).click();
  }
}

// The client's penalty reads (search, lobby, notifications) the League client poll has made.
async function penaltyReads(sim: Sim): Promise<number> {
  const requests = await sim.requests();
  return requests.filter((r) => r.method === "GET" && r.path.endsWith("/matchmaking/search"))
    .length;
}

test("a queue penalty from the client shows, stays dismissed, and a longer one shows again", async ({
  appPage,
  sim,
}) => {
  const bar = new DodgeTimerBar(appPage);
  await new App(appPage).workspace.expectConnected();
  await expect(bar.root).toContainText("Automatic detection enabled");

  await sim.control("POST", "/sim/penalty", { seconds: 300 });
  await expect(bar.root).toContainText("Queue penalty detected", { timeout: 10_000 });
  await expect(bar.remaining).toHaveText(/^[45]m \d\ds$/);
  await bar.root.getByRole("button", { name: "Dismiss" }).click();
  await expect(bar.root).toContainText("Automatic detection enabled");

  // Two more polls report the same restriction; it stays hidden.
  const seen = await penaltyReads(sim);
  await expect.poll(() => penaltyReads(sim), { timeout: 10_000 }).toBeGreaterThanOrEqual(seen + 2);
  await expect(bar.root).not.toContainText("Queue penalty detected");

  await sim.control("POST", "/sim/penalty", { seconds: 1500 });
  await expect(bar.root).toContainText("Queue penalty detected", { timeout: 10_000 });
  await expect(bar.remaining).toHaveText(/^2[45]m \d\ds$/);
});

test("a manual timer survives a restart of the page", async ({ appPage, artifactPath }) => {
  const bar = new DodgeTimerBar(appPage);
  await bar.addManual("Long timer");
  await expect(bar.root).toContainText("Manual dodge timer");
  await expect(bar.root).toContainText("10 LP estimated penalty");
  await expect(bar.remaining).toHaveText(/^(30m 00s|29m \d\ds)$/);
  await appPage.screenshot({ path: artifactPath("companion-dodge-timer.png") });

  await appPage.reload();
  await expect(bar.root).toContainText("Manual dodge timer");
  await expect(bar.remaining).toHaveText(/^(30m 00s|29m \d\ds)$/);
  await bar.root.getByRole("button", { name: "Clear timer" }).click();
  await expect(bar.root).toContainText("Automatic detection enabled");
  await appPage.reload();
  await expect(bar.root).toContainText("Automatic detection enabled");
  expect(await appPage.evaluate(() => localStorage.getItem("dodge_timer"))).toBeNull();
});

test("the ban chips fill the ban slots from the counter table", async ({ appPage }) => {
  const plan = new DraftPlan(appPage);
  const chips = appPage.getByTestId("suggested-bans");
  await plan.choose("Primary Pick", "Aatrox");
  await expect(chips).toContainText("Suggested bans vs Aatrox");
  await chips.getByRole("button", { name: "Ban Vayne" }).click();
  await expect(plan.slot("Primary Ban")).toHaveAccessibleName("Primary Ban: Vayne");
  for (const name of ["Ban Olaf", "Ban Fiora", "Ban Gwen"]) {
    await expect(chips.getByRole("button", { name })).toBeVisible();
  }
});
