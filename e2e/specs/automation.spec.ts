import type { Page } from "@playwright/test";

import { expect, test } from "../fixtures/harness";
import { PageCalls } from "../fixtures/page-calls";
import { shippedScenario } from "../fixtures/scenarios";
import type { Sim } from "../fixtures/sim";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

// The run command's scenario at a quarter of its durations: about 25 s from the lobby to the end
// of the game.
const kTimeScale = 0.25;

// Aatrox is the pick of the teammate in cell 0, locked before the player's turn, so the run has to
// switch to the backup. The ban makes the run paced: a 1.5 s pause on entering champion select and
// 200 ms cycles there.
const kPlan = { pick: "Aatrox", backup: "Lux", ban: "Teemo" };

// Plans kPlan in the page once the client is connected, then starts the scenario. The player
// accepts by hand here: the ready check waits 10 s for it even on a loaded machine.
async function planTheDraft(page: Page, sim: Sim): Promise<App> {
  const app = new App(page);
  const plan = new DraftPlan(page);
  await app.workspace.expectConnected();
  await plan.choose("Primary Pick", kPlan.pick);
  await plan.choose("Backup Pick", kPlan.backup);
  await plan.choose("Primary Ban", kPlan.ban);
  await sim.loadScenario(
    shippedScenario("ranked_draft", kTimeScale, { ready_check: 10_000 / kTimeScale }),
  );
  return app;
}

// Each expected message, in this order, somewhere in `messages` (other statuses may come between).
function expectInOrder(messages: string[], expected: (string | RegExp)[]) {
  let at = 0;
  for (const want of expected) {
    const found = messages.findIndex(
      (m, i) => i >= at && (typeof want === "string" ? m === want : want.test(m)),
    );
    expect(found, `"${want}" after position ${at} in:\n${messages.join("\n")}`).toBeGreaterThan(-1);
    at = found + 1;
  }
}

test("a plan made in the page plays the ranked draft scenario and its statuses reach the page", async ({
  appPage,
  bridge,
  sim,
  artifactPath,
}) => {
  test.setTimeout(120_000);
  const app = await planTheDraft(appPage, sim);

  const events = await bridge.recordEvents();
  try {
    await app.workspace.startButton.click();
    await expect(app.workspace.stopButton).toBeVisible();
    await app.workspace.openTab("Automation");
    await expect(app.workspace.timeline).toContainText("Live");

    // Auto-accept is for administrators only, so the player accepts in the client.
    await events.waitFor(
      "auto-status",
      (p) => p.message === "Match found — waiting for you to accept...",
      30_000,
    );
    await expect(app.workspace.status).toHaveText("Match found — waiting for you to accept...");
    await sim.control("POST", "/lol-matchmaking/v1/ready-check/accept");

    // While champion select is still on, the timeline shows how it ended.
    await events.waitFor("auto-status", (p) => p.message === "All done! Good luck!", 60_000);
    await expect(app.workspace.timeline).toContainText("All done! Good luck!");
    await appPage.screenshot({ path: artifactPath("automation-champ-select-done.png") });

    // "Game over." repeats every cycle after the game, so the page settles on it.
    await events.waitFor("auto-status", (p) => p.message === "Game over.", 60_000);
    await expect(app.workspace.status).toHaveText("Game over.");

    const statuses = events.events
      .filter((e) => e.event === "auto-status")
      .map((e) => e.payload as { running: boolean; message: string; phase: string });
    expectInOrder(
      statuses.map((s) => s.message),
      [
        "Connecting to League client...",
        "Connected! Resolving champions...",
        // The page sent the plan's names; the run resolved them against the client's list.
        "IDs — pick=Some(266) backup=Some(99) ban=Some(17) ban_backup=None",
        "Phase → Lobby",
        "In lobby — starting queue...",
        "Phase → Matchmaking",
        "Searching for match...",
        "Phase → ReadyCheck",
        "Match found — waiting for you to accept...",
        "Phase → ChampSelect",
        /^Locking ban Teemo cid=17 action_id=\d+$/,
        "Ban lock result: true",
        "Ban done — re-hovering pick...",
        "Aatrox unavailable! Switching to Lux...",
        /^Locking in Lux cid=99 action_id=\d+$/,
        "Pick lock result: true",
        "All done! Good luck!",
        "Phase → InProgress",
        "Game in progress — gl hf!",
        "Phase → EndOfGame",
        "Game over.",
      ],
    );
    expect(statuses.every((s) => s.running)).toBe(true);
    expect(statuses.find((s) => s.message === "Phase → ChampSelect")?.phase).toBe("champselect");

    // What the simulator saw: only the player's accept, then both locks with the champions' ids.
    const requests = await sim.requests();
    const locks = requests
      .filter((r) => r.method === "PATCH" && (r.body as { completed?: boolean })?.completed)
      .map((r) => (r.body as { championId: number }).championId);
    expect(locks).toEqual([17, 99]);
    const accepts = requests.filter(
      (r) => r.method === "POST" && r.path === "/lol-matchmaking/v1/ready-check/accept",
    );
    expect(accepts).toHaveLength(1);
    expect((await sim.state()).phase).toBe("EndOfGame");

    // Stopping cancels the search exactly once and the page returns to idle.
    await sim.clearRequests();
    await app.workspace.stopButton.click();
    await events.waitFor("auto-status", (p) => p.message === "Stopped." && p.running === false);
    await expect(app.workspace.status).toHaveText("Stopped.");
    await expect(app.workspace.startButton).toBeVisible();
    await expect(app.workspace.timeline).toContainText("Idle");
    const cancels = (await sim.requests()).filter(
      (r) => r.method === "DELETE" && r.path === "/lol-lobby/v2/lobby/matchmaking/search",
    );
    expect(cancels).toHaveLength(1);
  } finally {
    events.close();
  }
});

test("a backup changed while the run waits is the one it switches to", async ({
  appPage,
  bridge,
  sim,
  artifactPath,
}) => {
  test.setTimeout(120_000);
  const calls = new PageCalls(appPage);
  const app = await planTheDraft(appPage, sim);

  const events = await bridge.recordEvents();
  try {
    await app.workspace.startButton.click();
    await events.waitFor(
      "auto-status",
      (p) => p.message === "Match found — waiting for you to accept...",
      30_000,
    );

    // While the ready check waits, the player clears the backup and then picks another one:
    // every change sends all six choices, and the run reports the new ones.
    await appPage.getByRole("button", { name: "Clear Backup Pick" }).click();
    await new DraftPlan(appPage).choose("Backup Pick", "Annie");
    const six = (backup: string) => ({
      pickChamp: kPlan.pick,
      pickChampBackup: backup,
      pickChampThird: "",
      banChamp: kPlan.ban,
      banChampBackup: "",
      banChampThird: "",
    });
    await expect
      .poll(() => calls.named("update_automation_champions").map((c) => c.args))
      .toEqual([six(""), six("Annie")]);
    await events.waitFor(
      "auto-status",
      (p) => typeof p.message === "string" && /^Live choices updated - .*Some\(1\)/.test(p.message),
    );

    await sim.control("POST", "/lol-matchmaking/v1/ready-check/accept");
    await events.waitFor("auto-status", (p) => p.message === "All done! Good luck!", 60_000);
    await expect(app.workspace.status).toHaveText("All done! Good luck!");
    await app.workspace.openTab("Automation");
    await appPage.screenshot({ path: artifactPath("automation-finished-run.png") });

    const messages = events.events
      .filter((e) => e.event === "auto-status")
      .map((e) => (e.payload as { message: string }).message);
    expect(messages).toContain(`${kPlan.pick} unavailable! Switching to Annie...`);
    expect(messages.some((m) => m.includes("Switching to Lux"))).toBe(false);
    const locks = (await sim.requests())
      .filter((r) => r.method === "PATCH" && (r.body as { completed?: boolean })?.completed)
      .map((r) => (r.body as { championId: number }).championId);
    // Teemo's ban (17), then Annie (1) instead of the first backup Lux (99).
    expect(locks).toEqual([17, 1]);
  } finally {
    events.close();
  }
});
