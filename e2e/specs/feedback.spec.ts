import { makeAccount } from "../fixtures/accounts";
import { patchDocument } from "../fixtures/cloud";
import { expect, test } from "../fixtures/riot";
import { Account } from "../pages/account";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";
import { ToolsInsights } from "../pages/tools-insights";

// Each action answers where the player took it: the Tools & Insights buttons, the matchup
// dashboard's refresh, a guest's way to the screens that need an account, the simulation, and an
// announcement that waits for the player to finish signing in.

// The emulators may serve the next test file too: no announcement stays.
test.afterAll(async ({ cloud }) => {
  await patchDocument(cloud, "config/announcement", { message: { stringValue: "" } });
});

test("a guest sent to sign in from the leaderboard or the Riot profile is told why", async ({
  appPage,
  artifactPath,
}) => {
  const app = new App(appPage);
  await app.workspace.openTab("Tools & Insights");
  const tools = new ToolsInsights(appPage);
  const account = new Account(appPage);
  const reasons = [
    ["Leaderboard", "Sign in to see the leaderboard and compare your rank with friends."],
    [
      "Riot Profile",
      "Sign in to see your matchup dashboard: your ranks, recent form and personal ban list.",
    ],
  ] as const;
  for (const [button, reason] of reasons) {
    await tools.profileLeaderboard.getByRole("button", { name: button, exact: true }).click();
    await expect(account.dialog).toBeVisible();
    await expect(account.dialog.getByRole("note")).toHaveText(reason);
    await appPage.screenshot({
      path: artifactPath(`feedback-sign-in-${button}.png`),
      animations: "disabled",
    });
    await account.dialog.getByRole("button", { name: "Continue as Guest" }).click();
    await expect(account.dialog).toBeHidden();
  }
  // Opened by the player, the dialog gives no reason.
  await account.openSignIn();
  await expect(account.dialog.getByRole("note")).toHaveCount(0);
});

test("the simulation's button is free again the moment the simulation completes", async ({
  appPage,
}) => {
  const app = new App(appPage);
  await new DraftPlan(appPage).choose("Primary Pick", "Ahri");
  await app.workspace.openTab("Automation");
  const run = appPage.getByRole("button", { name: "Run champ-select simulation" });
  await run.click();
  await expect(appPage.getByRole("button", { name: "Running simulation..." })).toBeDisabled();
  await expect(app.workspace.status).toHaveText("Simulation complete: Ahri.", { timeout: 8_000 });
  // Read once, not waited for: the line and the button change together.
  expect(await run.count()).toBe(1);
  expect(await run.isEnabled()).toBe(true);
});

test("Smart Bans and the matchup dashboard answer where they were pressed", async ({
  appPage,
  cloud,
  artifactPath,
}) => {
  await new Account(appPage).signInAs(await makeAccount(cloud, "Ember"));
  const app = new App(appPage);
  await app.workspace.openTab("Tools & Insights");
  const tools = new ToolsInsights(appPage);
  await tools.useRiotId("Zephyrix", "NA1", "NA");

  const analyze = tools.smartBans.getByRole("button", { name: "Analyze Smart Bans" });
  await analyze.click();
  await expect(tools.smartBans.getByRole("status")).toHaveText("Set a pick first.");
  await appPage.screenshot({
    path: artifactPath("feedback-smart-bans-refused.png"),
    animations: "disabled",
  });
  // The pick given, the refusal no longer stands on either tab.
  await app.workspace.openTab("Draft Plan");
  await new DraftPlan(appPage).choose("Primary Pick", "Ahri");
  await app.workspace.openTab("Automation");
  const banList = appPage.getByRole("region", { name: "Personal Ban List" });
  await expect(banList.getByRole("button", { name: "Build My Ban List" })).toBeVisible();
  await expect(banList.getByRole("status")).toHaveCount(0);
  await app.workspace.openTab("Tools & Insights");
  await expect(tools.smartBans.getByRole("status")).toHaveCount(0);

  await analyze.click();
  await expect(tools.smartBans.getByRole("status")).toHaveText(
    /^Built your personal ban list from \d+ games\.$/,
    { timeout: 15_000 },
  );
  await expect(tools.smartBans.getByTestId("threat-row").first()).toContainText("Zed");
  await appPage.screenshot({
    path: artifactPath("feedback-smart-bans.png"),
    animations: "disabled",
  });

  await tools.openMatchupDashboard();
  const refresh = tools.matchup.getByRole("button", { name: "Refresh matchup analysis" });
  await refresh.click();
  // Pressed again, the line shows the new run from its start to its answer.
  await expect(tools.matchup.getByRole("status")).toHaveText(
    /^(Fetching match history\.\.\.|Built your personal ban list from \d+ games\.)$/,
  );
  await expect(tools.matchup.getByRole("status")).toHaveText(
    /^Built your personal ban list from \d+ games\.$/,
    { timeout: 15_000 },
  );
  await expect(tools.matchup).toContainText(/Analyzed\s*\d+ games/);
  await appPage.screenshot({
    path: artifactPath("feedback-matchup-refresh.png"),
    animations: "disabled",
  });
});

test("an announcement waits while the player signs in, and shows when the dialog closes", async ({
  appPage,
  cloud,
}) => {
  await appPage.clock.install();
  await appPage.reload();
  await new App(appPage).started();
  const account = new Account(appPage);
  await account.openSignIn();
  const email = account.dialog.getByLabel("Your Email Address");
  await email.fill("typing@example.com");

  await patchDocument(cloud, "config/announcement", {
    message: { stringValue: "Servers restart at 02:00." },
    id: { stringValue: `feedback-${Date.now()}` },
    audience: { stringValue: "all" },
  });
  const read = appPage.waitForResponse((r) => r.url().includes("/documents/config/announcement"));
  await appPage.clock.fastForward("02:05");
  await read;
  const card = appPage.getByRole("dialog", { name: "Announcement" });
  await expect(card).toBeHidden();
  await expect(email).toHaveValue("typing@example.com");
  await expect(email).toBeFocused();

  // No further read: the one already received shows as soon as the dialog goes.
  await account.dialog.getByRole("button", { name: "Continue as Guest" }).click();
  await expect(card).toBeVisible();
  await expect(card).toContainText("Servers restart at 02:00.");
  await card.getByRole("button", { name: "OK" }).click();
});
