import { readFileSync } from "node:fs";
import { join } from "node:path";

import { expect, test } from "../fixtures/harness";
import { kRepoDir } from "../fixtures/paths";
import { Account } from "../pages/account";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

// The version the build compiles in: the project's own.
const kProjectVersion = /project\(brisvane VERSION (\S+)/.exec(
  readFileSync(join(kRepoDir, "CMakeLists.txt"), "utf8"),
)?.[1];

interface Summoner {
  gameName: string;
  summonerLevel: number;
  profileIconId: number;
}

test("the page boots in the Dark Gold theme without script errors", async ({
  appPage,
  pageErrors,
  artifactPath,
}) => {
  const app = new App(appPage);
  await expect(app.titleBar.root.getByLabel("Brisvane")).toBeVisible();
  await expect(app.workspace.tab("Draft Plan")).toHaveAttribute("aria-selected", "true");
  expect(await app.theme()).toBe("dark-gold");
  // Read as computed from the root: proves the theme reached the document, not just the data.
  expect((await app.rootProperty("--gold")).toUpperCase()).toBe("#C89B3C");
  expect((await app.rootProperty("--bg-darkest")).toUpperCase()).toBe("#010A13");
  await app.workspace.expectConnected();
  await appPage.screenshot({ path: artifactPath("frame-connected.png") });
  expect(pageErrors).toEqual([]);
});

test("the title bar shows the simulator's Riot profile with its icon from Data Dragon", async ({
  appPage,
  sim,
  ddragon,
}) => {
  const app = new App(appPage);
  const summoner = await sim.control<Summoner>("GET", "/lol-summoner/v1/current-summoner");
  await app.titleBar.expectProfile(summoner.gameName, summoner.summonerLevel);
  await expect(app.titleBar.profile).toHaveAttribute("title", "Riot profile");

  // The icon of the newest version the stand-in lists, drawn (not only requested).
  const iconPath = `/cdn/15.24.1/img/profileicon/${summoner.profileIconId}.png`;
  await expect(app.titleBar.profileIcon).toHaveAttribute("src", `${ddragon.url}${iconPath}`);
  await expect
    .poll(() => app.titleBar.profileIcon.evaluate((img: HTMLImageElement) => img.naturalWidth))
    .toBe(128);
  expect(ddragon.requests().map((r) => r.path)).toContain(iconPath);
});

test("a client whose profile cannot be read yet shows as connected until the profile comes", async ({
  appPage,
  sim,
}) => {
  const app = new App(appPage);
  // Every profile read fails (the connection is dropped) while the rest of the client answers.
  await sim.fault({ path_prefix: "/lol-summoner/v1/current-summoner", drop: true, count: 1_000 });
  await appPage.reload();
  await expect(app.titleBar.connection).toHaveAttribute("data-state", "connected", {
    timeout: 12_000,
  });
  await expect(app.titleBar.connection).toHaveText("Loading Riot profile");
  await app.workspace.expectConnected();
  await expect(app.titleBar.profile).toBeHidden();

  // Without a successful read the poll asks again on every cycle, not 30 s later.
  await sim.reset();
  await app.titleBar.expectProfile("Brisvane Tester", 187, 8_000);
});

test("the frame follows the League client going away and coming back", async ({
  appPage,
  sim,
  artifactPath,
}) => {
  const app = new App(appPage);
  const summoner = await sim.control<Summoner>("GET", "/lol-summoner/v1/current-summoner");
  await app.titleBar.expectProfile(summoner.gameName, summoner.summonerLevel);

  await sim.stop();
  await app.titleBar.expectClientMissing();
  await app.workspace.expectOffline();
  await appPage.screenshot({ path: artifactPath("frame-client-missing.png") });

  // A new connection reads the profile at once, not after the 30 s throttle.
  await sim.start();
  await app.workspace.expectConnected();
  await app.titleBar.expectProfile(summoner.gameName, summoner.summonerLevel);
});

test("a page opened while no client runs shows it missing, then the profile once it appears", async ({
  sim,
  appPage,
}) => {
  await sim.stop();
  await appPage.reload();
  const app = new App(appPage);
  await app.titleBar.expectClientMissing();
  await app.workspace.expectOffline();
  await sim.start();
  await app.workspace.expectConnected();
  await app.titleBar.expectProfile("Brisvane Tester", 187);
});

test("window buttons in serve mode are recorded in order", async ({ appPage, bridge }) => {
  const app = new App(appPage);
  await app.titleBar.minimize.click();
  // Serve mode never reports a maximised window, so the button stays "Maximize".
  await expect(app.titleBar.maximize).toHaveAccessibleName("Maximize");
  await app.titleBar.maximize.click();
  // The page also reads the maximised state (at boot, after a resize); only operations count here.
  const operations = async () =>
    (await bridge.windowCalls()).filter((call) => call !== "window.is_maximized");
  await expect.poll(operations).toEqual(["window.minimize", "window.maximize"]);
});

test("the bridge answers shell built-ins and refuses what it does not know", async ({ bridge }) => {
  expect(kProjectVersion).toBeTruthy();
  expect(await bridge.shell("app.version")).toBe(kProjectVersion);

  const cases: { body: string; id: number | null }[] = [
    { body: "not json", id: null },
    { body: JSON.stringify({ kind: "command", name: "check_lcu", args: {} }), id: null },
    { body: JSON.stringify({ id: 41, kind: "teleport", name: "check_lcu", args: {} }), id: 41 },
    {
      body: JSON.stringify({ id: 42, kind: "command", name: "no_such_command", args: {} }),
      id: 42,
    },
  ];
  for (const c of cases) {
    const { answer } = await bridge.send(c.body);
    expect(answer, c.body).toMatchObject({ id: c.id, ok: false });
    expect(answer.error, c.body).toMatch(/\S/);
  }
});

test("Escape closes the account menu and the draft-profile menu, a rename first on its own", async ({
  appPage,
}) => {
  const app = new App(appPage);
  const account = new Account(appPage);
  const plan = new DraftPlan(appPage);
  await app.workspace.expectConnected();

  await account.accountButton().click();
  await expect(account.menu).toBeVisible();
  await appPage.keyboard.press("Escape");
  await expect(account.menu).toBeHidden();

  await plan.profileButton.click();
  await appPage.getByRole("button", { name: "Rename Default" }).click();
  const field = appPage.getByRole("textbox", { name: "Profile name" });
  await field.fill("Flex stack");
  await appPage.keyboard.press("Escape");
  await expect(field).toBeHidden();
  await expect(plan.profileList).toBeVisible();
  await plan.expectActiveProfile("Default");
  await appPage.keyboard.press("Escape");
  await expect(plan.profileList).toBeHidden();
});
