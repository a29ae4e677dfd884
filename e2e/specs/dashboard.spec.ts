import { expect, test } from "../fixtures/harness";
import { PageCalls } from "../fixtures/page-calls";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

test("a queue bound to a profile loads that profile whenever the queue is chosen", async ({
  appPage,
}) => {
  const plan = new DraftPlan(appPage);
  await new App(appPage).workspace.expectConnected();
  await plan.expectActiveProfile("Default");
  await plan.choose("Primary Pick", "Garen");

  await plan.addProfile("Profile 2");
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: empty");
  await plan.choose("Primary Pick", "Lux");
  await plan.chooseGameMode("Normal Draft");
  await expect(plan.binding).toContainText("No queue profile bound");
  await expect(plan.binding).toContainText("Bind Profile 2 to Normal Draft.");
  await plan.bind.click();
  await expect(plan.binding).toContainText("Auto-loads Profile 2");
  await expect(plan.binding).toContainText("Normal Draft switches to this profile.");
  const map = await appPage.evaluate(() => JSON.parse(localStorage.getItem("queue_profile_map")!));
  expect(Object.keys(map)).toEqual(["400"]);
  expect(map["400"]).toMatch(/^profile_\d+$/);

  // Elsewhere the player goes back to Default; choosing Normal Draft brings Profile 2 back.
  await plan.chooseGameMode("Ranked Solo/Duo");
  await plan.activateProfile("Default");
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: Garen");
  await plan.chooseGameMode("Normal Draft");
  await plan.expectActiveProfile("Profile 2");
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: Lux");

  // Clearing the binding keeps the profile that is active.
  await plan.clearBinding.click();
  await expect(plan.binding).toContainText("No queue profile bound");
  await plan.expectActiveProfile("Profile 2");
  expect(await appPage.evaluate(() => localStorage.getItem("queue_profile_map"))).toBe("{}");
});

test("Start refuses a plan without a primary pick, and a ranked plan without a primary ban", async ({
  appPage,
}) => {
  const app = new App(appPage);
  const plan = new DraftPlan(appPage);
  const calls = new PageCalls(appPage);
  await app.workspace.expectConnected();

  await app.workspace.startButton.click();
  await expect(app.workspace.status).toHaveText("Pick a primary champion before starting.");
  await expect(app.workspace.status).toHaveAttribute("data-tone", "red");
  await expect(app.workspace.startButton).toBeVisible();

  await plan.choose("Primary Pick", "Ahri");
  await app.workspace.startButton.click();
  await expect(app.workspace.status).toHaveText("Choose a primary ban before starting this mode.");
  await expect(app.workspace.status).toHaveAttribute("data-tone", "red");
  await expect(app.workspace.startButton).toBeVisible();
  // The Automation tab explains the missing ban the same way.
  await app.workspace.openTab("Automation");
  await expect(appPage.getByText("Choose a primary ban.")).toBeVisible();
  expect(calls.named("start_automation")).toEqual([]);
});

test("a Co-op queue starts without bans and with lock delay 0", async ({
  appPage,
  sim,
  bridge,
  artifactPath,
}) => {
  const app = new App(appPage);
  const plan = new DraftPlan(appPage);
  const calls = new PageCalls(appPage);
  await app.workspace.expectConnected();
  await plan.choose("Primary Pick", "Garen");
  await plan.choose("Third Ban", "Zed");

  // The third ban survives the change of queue, but a queue without bans never sends it.
  await plan.chooseGameMode("Co-op vs AI (Intro)");
  await expect(plan.slot("Primary Ban")).toBeHidden();
  await expect(plan.preview).toContainText("Skipped for this queue");
  await expect(plan.preview).toContainText("Instant lock queue");
  await appPage.screenshot({ path: artifactPath("dashboard-draft-plan.png") });
  await app.workspace.openTab("Automation");
  await expect(appPage.getByText("⚡ Instant lock — no ban phase")).toBeVisible();
  await expect(appPage.getByText("This mode has no ban phase.")).toBeVisible();

  // In a lobby of another queue, the run moves it to Co-op.
  await sim.setPhase("Lobby");
  await sim.clearRequests();
  const events = await bridge.recordEvents();
  try {
    await app.workspace.startButton.click();
    await expect(app.workspace.stopButton).toBeVisible();
    await expect.poll(() => calls.named("start_automation").length).toBe(1);
    expect(calls.named("start_automation")[0]!.args).toEqual({
      queueId: 33,
      pickChamp: "Garen",
      pickChampBackup: "",
      pickChampThird: "",
      banChamp: "",
      banChampBackup: "",
      banChampThird: "",
      autoAccept: false,
      acceptMode: "instant",
      playAgain: false,
      autoLockDelay: 0,
    });
    // The run creates the Co-op lobby in the client.
    await expect
      .poll(
        async () =>
          (await sim.requests()).find(
            (r) => r.method === "POST" && r.path === "/lol-lobby/v2/lobby",
          )?.body,
        { timeout: 15_000 },
      )
      .toMatchObject({ queueId: 33 });
    await events.waitFor("auto-status", (p) => p.running === true);
    await appPage.screenshot({ path: artifactPath("dashboard-automation-running.png") });
  } finally {
    events.close();
  }
  await app.workspace.stopButton.click();
  await expect(app.workspace.status).toHaveText("Stopped.");
});
