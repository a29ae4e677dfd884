import { expect } from "@playwright/test";

import { test } from "../fixtures/harness";
import type { Sim } from "../fixtures/sim";
import { App } from "../pages/app";
import {
  ChampionInfo,
  ChampionNotes,
  DodgeTimerBar,
  RiotProfileMenu,
  SuggestedBans,
  ToolsAndInsights,
} from "../pages/companion";
import { DraftPlan } from "../pages/draft-plan";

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
  await bar.dismiss.click();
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
  await bar.clear.click();
  await expect(bar.root).toContainText("Automatic detection enabled");
  await appPage.reload();
  await expect(bar.root).toContainText("Automatic detection enabled");
  expect(await appPage.evaluate(() => localStorage.getItem("dodge_timer"))).toBeNull();
});

test("the ban chips fill the ban slots from the counter table", async ({ appPage }) => {
  const plan = new DraftPlan(appPage);
  const chips = new SuggestedBans(appPage);
  await plan.choose("Primary Pick", "Aatrox");
  await expect(chips.root).toContainText("Suggested bans vs Aatrox");
  await chips.chip("Vayne").click();
  await expect(plan.slot("Primary Ban")).toHaveAccessibleName("Primary Ban: Vayne");
  for (const champion of ["Olaf", "Fiora", "Gwen"]) {
    await expect(chips.chip(champion)).toBeVisible();
  }
});

test("the champion info popup shows abilities and tips, and notes import the tips", async ({
  appPage,
  artifactPath,
}) => {
  const plan = new DraftPlan(appPage);
  await plan.openPicker("Primary Pick");
  const info = new ChampionInfo(appPage, "Ahri");
  await info.openFrom(plan.picker);
  await expect(info.root).toContainText("the Ahri of the stand-in");
  await expect(info.abilities).toHaveText([
    /^P.*Ahri Passive/,
    /^QAhri Q/,
    /^WAhri W/,
    /^EAhri E/,
    /^RAhri R/,
  ]);
  await appPage.screenshot({ path: artifactPath("companion-champion-info.png") });
  await info.tab("Tips").click();
  await expect(info.root).toContainText("🟢 Playing as Ahri");
  await expect(info.root).toContainText("• Play Ahri beside your team.");
  await expect(info.root).toContainText("🔴 Playing against Ahri");

  await info.openNotes.click();
  const notes = new ChampionNotes(appPage, "Ahri");
  await notes.text.fill("Roam after six.");
  await notes.importTips.click();
  await expect(notes.text).toHaveValue(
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
  await notes.save.click();
  await expect(notes.saved).toBeVisible();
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
  const menu = new RiotProfileMenu(appPage);
  await expect(menu.root).toContainText("Solo / Duo");
  await expect(menu.root).toContainText("Ranked Flex");
  await expect(menu.root).toContainText(/Level \d+ - [A-Z0-9]+/);
  await appPage.screenshot({ path: artifactPath("community-profile-menu.png") });
  await menu.useForAnalysis.click();
  await expect(menu.root).toBeHidden();

  await app.workspace.openTab("Tools & Insights");
  const tools = new ToolsAndInsights(appPage);
  await expect(tools.profileCard).toContainText(/Recent\d+W \/ \d+L/);
  await expect(tools.smartBansSignIn).toBeVisible();
  await expect(tools.analyzeSignIn).toBeVisible();
  await appPage.screenshot({ path: artifactPath("community-tools-tab.png") });
});
