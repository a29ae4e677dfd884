import { expect, test as base } from "../fixtures/harness";
import { UpdateHost } from "../fixtures/update-host";
import { Account } from "../pages/account";
import { App } from "../pages/app";
import { UpdateBar, UpdateSettings } from "../pages/updates";

// The update check as a player meets it, against the loopback update host: the program's own
// updater checks the manifest and the package's minisign signature; serve mode never installs.
const test = base.extend<object, { updateHost: UpdateHost }>({
  updateHost: [
    async ({}, use) => {
      const host = await UpdateHost.start("1.0.69");
      await use(host);
      await host.stop();
    },
    { scope: "worker", timeout: 30_000 },
  ],
  stackOptions: [
    async ({ updateHost }, use) => {
      await use({ settings: updateHost.settings });
    },
    { scope: "worker" },
  ],
});

test.describe.configure({ mode: "serial" });

test("a newer signed version is offered 15 s after start and fetched and checked from the update bar", async ({
  appPage,
  updateHost,
  artifactPath,
}) => {
  await updateHost.offer("1.0.69");
  const before = await updateHost.downloads();
  await appPage.clock.install();
  await appPage.reload();
  await new App(appPage).started();
  const bar = new UpdateBar(appPage);
  await appPage.clock.fastForward("00:14");
  await expect(bar.root).toHaveCount(0);
  await appPage.clock.fastForward("00:01");
  await expect(bar.root).toHaveText(/⬆ Brisvane 1\.0\.69 is available!/);

  const account = new Account(appPage);
  await account.openSettings();
  const updates = new UpdateSettings(account.settings);
  await expect(updates.install("1.0.69")).toBeVisible();
  await expect(updates.ready("1.0.69")).toBeVisible();
  await expect(updates.changesHeading("1.0.69")).toBeVisible();
  await expect(updates.text("Brisvane 1.0.69 brings faster champion icons.")).toBeVisible();
  await updates.changesHeading("1.0.69").scrollIntoViewIfNeeded();
  await appPage.screenshot({ path: artifactPath("updates-settings.png"), animations: "disabled" });
  await appPage.keyboard.press("Escape");
  await appPage.screenshot({ path: artifactPath("updates-bar.png"), animations: "disabled" });

  await bar.install.click();
  await expect.poll(() => updateHost.downloads()).toBe(before + 1);
  // Serve mode downloads and checks the package but installs nothing, and says so rather than
  // stay on "Installing..." for ever.
  await expect(bar.note).toHaveText(
    "v1.0.69 was downloaded and checked. This build installs updates only in the desktop program.",
  );
  await expect(bar.install).toBeEnabled();
});

test("a package that fails its signature check is refused and the offer stays", async ({
  appPage,
  updateHost,
}) => {
  await updateHost.offer("1.0.70", "tampered");
  const failures: string[] = [];
  appPage.on("console", (m) => {
    if (m.type() === "error" && m.text().startsWith("[Updater] install failed:"))
      failures.push(m.text());
  });
  await appPage.clock.install();
  await appPage.reload();
  await new App(appPage).started();
  await appPage.clock.fastForward("00:15");
  const bar = new UpdateBar(appPage);
  await expect(bar.root).toHaveText(/Brisvane 1\.0\.70 is available!/);
  await bar.install.click();
  await expect.poll(() => failures.length).toBe(1);
  await expect(bar.install).toBeEnabled();
});

test("the running version offered again is up to date", async ({ appPage, updateHost }) => {
  const version = await appPage.evaluate(() => localStorage.getItem("last_seen_app_version"));
  await updateHost.offer(version ?? "");
  await appPage.clock.install();
  await appPage.reload();
  const account = new Account(appPage);
  await account.openSettings();
  const updates = new UpdateSettings(account.settings);
  await updates.check.click();
  await expect(updates.upToDate).toBeVisible();
  await expect(updates.latest).toBeVisible();
  await appPage.clock.fastForward("00:04");
  await expect(updates.check).toBeVisible();
});
