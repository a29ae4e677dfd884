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

test("a ready check under way shows no queue penalty", async ({ appPage, sim }) => {
  const bar = new DodgeTimerBar(appPage);
  await new App(appPage).workspace.expectConnected();
  await expect(bar.root).toContainText("Automatic detection enabled");

  // The search during a ready check carries the ready check, its timer counting up from its start
  // and its "dodgeWarning" reading "None"; two polls read it seconds into the check.
  await sim.setPhase("ReadyCheck");
  const seen = await penaltyReads(sim);
  await expect.poll(() => penaltyReads(sim), { timeout: 10_000 }).toBeGreaterThanOrEqual(seen + 2);
  await expect(bar.root).not.toContainText("Queue penalty detected");
  await expect(bar.root).toContainText("Automatic detection enabled");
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

test("the champion info popup shows abilities and tips, and notes import the tips", async ({
  appPage,
  artifactPath,
}) => {
  const plan = new DraftPlan(appPage);
  await plan.openPicker("Primary Pick");
  await plan.picker.search.fill("Ahri");
  await plan.picker.grid.getByRole("button", { name: "Ahri details, abilities, notes" }).click();
  const info = appPage.getByRole("dialog", { name: "Ahri details" });
  await expect(info).toContainText("the Ahri of the stand-in");
  const abilities = info.locator(".champ-info-abilities li");
  await expect(abilities).toHaveText([
    /^P.*Ahri Passive/,
    /^QAhri Q/,
    /^WAhri W/,
    /^EAhri E/,
    /^RAhri R/,
  ]);
  await appPage.screenshot({ path: artifactPath("companion-champion-info.png") });
  await info.getByRole("tab", { name: "Tips" }).click();
  await expect(info).toContainText("🟢 Playing as Ahri");
  await expect(info).toContainText("• Play Ahri beside your team.");
  await expect(info).toContainText("🔴 Playing against Ahri");

  await info.getByRole("button", { name: "📝 Notes" }).click();
  const notes = appPage.getByRole("dialog", { name: "Notes — Ahri" });
  const text = notes.getByRole("textbox", { name: "Notes for Ahri" });
  await text.fill("Roam after six.");
  await notes.getByRole("button", { name: "⬇ Import Tips" }).click();
  await expect(text).toHaveValue(
    [
      "Roam after six.",
      "",
      "=== Playing Ahri ===",
      "• Play Ahri beside your team.",
      "• Ahri is strongest after level 6.",
      "",
      "=== Playing Against Ahri ===",
      "• Keep away from Ahri early.",
    ].join("\n"),
  );
  // Importing alone keeps nothing; saving does.
  expect(await appPage.evaluate(() => localStorage.getItem("champ_note_Ahri"))).toBeNull();
  await notes.getByRole("button", { name: "Save Note" }).click();
  await expect(notes.getByRole("button", { name: "✓ Saved!" })).toBeVisible();
  const stored = await appPage.evaluate(() => JSON.parse(localStorage.getItem("champ_note_Ahri")!));
  expect(stored).toMatchObject({ champ: "Ahri", note: expect.stringContaining("Roam after six.") });
});

test("the Riot profile menu and card show the client's profile", async ({
  appPage,
  artifactPath,
}) => {
  const app = new App(appPage);
  await app.workspace.expectConnected();
  await expect(app.titleBar.profile).toBeVisible();
  await app.titleBar.profile.click();
  const menu = appPage.getByRole("menu", { name: "Riot profile" });
  await expect(menu).toContainText("Solo / Duo");
  await expect(menu).toContainText("Ranked Flex");
  await expect(menu).toContainText(/Level \d+ - [A-Z0-9]+/);
  await appPage.screenshot({ path: artifactPath("community-profile-menu.png") });
  await menu.getByRole("menuitem", { name: "Use for match analysis" }).click();
  await expect(menu).toBeHidden();

  await app.workspace.openTab("Tools & Insights");
  const card = appPage.getByRole("region", { name: "Riot Profile", exact: true });
  await expect(card).toContainText(/Recent\d+W \/ \d+L/);
  await expect(appPage.getByRole("button", { name: "Sign in for Smart Bans" })).toBeVisible();
  await expect(appPage.getByRole("button", { name: "Sign in to Analyze" })).toBeVisible();
  await appPage.screenshot({ path: artifactPath("community-tools-tab.png") });
});
