import { expect, test } from "../fixtures/harness";
import { App } from "../pages/app";

const kStartArgs = {
  queueId: 420,
  pickChamp: "Ahri",
  pickChampBackup: "",
  pickChampThird: "",
  banChamp: "Yasuo",
  banChampBackup: "",
  banChampThird: "",
  autoAccept: true,
  acceptMode: "instant",
  playAgain: false,
  autoLockDelay: 0,
};

test("the page loads in the Dark Gold theme", async ({ appPage }) => {
  const app = new App(appPage);
  await expect(app.titleBar.root).toContainText("Brisvane");
  expect(await app.theme()).toBe("dark-gold");
  // Read as computed from the root: proves the theme reached the document, not just the data.
  expect((await app.rootProperty("--gold")).toUpperCase()).toBe("#C89B3C");
  expect((await app.rootProperty("--bg-darkest")).toUpperCase()).toBe("#010A13");
});

test("the title bar follows the League client going away and coming back", async ({
  appPage,
  sim,
  artifactPath,
}) => {
  const app = new App(appPage);
  await app.titleBar.expectClientConnected();
  await appPage.screenshot({ path: artifactPath("smoke-client-connected.png") });

  await sim.stop();
  await app.titleBar.expectClientMissing();

  await sim.start();
  await app.titleBar.expectClientConnected();
});

test("a page opened while no client runs shows it missing, then connected once it appears", async ({
  sim,
  appPage,
}) => {
  // appPage is loaded before the stop, so the first poll may still see the client; what matters
  // is that the bar settles on each state in turn.
  await sim.stop();
  const app = new App(appPage);
  await appPage.reload();
  await app.titleBar.expectClientMissing();
  await sim.start();
  await app.titleBar.expectClientConnected();
});

test("automation statuses reach the page's log through the bridge", async ({
  appPage,
  bridge,
  sim,
}) => {
  const app = new App(appPage);
  await app.titleBar.expectClientConnected();
  await sim.setPhase("Lobby");

  const events = await bridge.recordEvents();
  try {
    expect(await bridge.invoke("start_automation", kStartArgs)).toBeNull();
    // In a lobby the engine starts the queue: its status reaches both the stream and the page.
    await events.waitFor("auto-status", (p) => p.running === true);
    await app.status.expectMessage("Connected! Resolving champions...");
    await app.status.expectMessage("In lobby — starting queue...");
    await expect(app.status.root.getByText("Running", { exact: true })).toBeVisible();
    await expect
      .poll(async () =>
        (await sim.requests()).some(
          (r) => r.method === "POST" && r.path === "/lol-lobby/v2/lobby/matchmaking/search",
        ),
      )
      .toBe(true);

    expect(await bridge.invoke("stop_automation")).toBeNull();
    await app.status.expectMessage("Stopped.");
    await expect(app.status.root.getByText("Idle", { exact: true })).toBeVisible();
    const messages = await app.status.messages();
    expect(messages.at(-1)).toBe("Stopped.");
  } finally {
    events.close();
  }
});

test("the bridge answers shell built-ins and refuses what it does not know", async ({ bridge }) => {
  expect(await bridge.shell("app.version")).toBe("1.0.68");

  const cases: { body: string; error: RegExp; id: number | null }[] = [
    { body: "not json", error: /./, id: null },
    {
      body: JSON.stringify({ kind: "command", name: "check_lcu", args: {} }),
      error: /./,
      id: null,
    },
    {
      body: JSON.stringify({ id: 41, kind: "teleport", name: "check_lcu", args: {} }),
      error: /./,
      id: 41,
    },
    {
      body: JSON.stringify({ id: 42, kind: "command", name: "no_such_command", args: {} }),
      error: /./,
      id: 42,
    },
  ];
  for (const c of cases) {
    const { answer } = await bridge.send(c.body);
    expect(answer, c.body).toMatchObject({ id: c.id, ok: false });
    expect(answer.error, c.body).toMatch(c.error);
  }
});

test("window buttons in serve mode are recorded in order", async ({ appPage, bridge }) => {
  const app = new App(appPage);
  await app.titleBar.minimize.click();
  await app.titleBar.maximize.click();
  // The page also reads the maximised state (at boot, after a resize); only operations count here.
  const operations = async () =>
    (await bridge.windowCalls()).filter((call) => call !== "window.is_maximized");
  await expect.poll(operations).toEqual(["window.minimize", "window.toggle_maximize"]);
});
