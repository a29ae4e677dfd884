// Announcements and the minimum-version lock as a player sees them, published by an operator
// through the program's own operator commands against the cloud emulators.
import type { Bridge } from "../fixtures/bridge";
import { makeAccount } from "../fixtures/accounts";
import { expect, patchDocument, test as base } from "../fixtures/cloud";
import { Announcement, ForcedUpdate } from "../pages/updates";

const test = base.extend<{ operatorToken: string }>({
  operatorToken: async ({ cloud, bridge }, use) => {
    const operator = await makeAccount(cloud, "Steward", { operator: true });
    const login = await bridge.invoke<{ success: boolean; is_admin: boolean; id_token: string }>(
      "login",
      { email: operator.email, password: operator.password },
    );
    expect(login).toMatchObject({ success: true, is_admin: true });
    await use(login.id_token);
  },
});

async function publish(
  bridge: Bridge,
  idToken: string,
  message: string,
  audience: string,
  targetUids: string[] = [],
) {
  const result = await bridge.invoke("set_announcement", {
    message,
    audience,
    targetUids,
    idToken,
  });
  expect(result).toMatchObject({ success: true });
}

async function setMinimum(bridge: Bridge, idToken: string, version: string) {
  expect(await bridge.invoke("set_min_version", { version, idToken })).toMatchObject({
    success: true,
    message: "Min version set.",
  });
}

test.describe.configure({ mode: "serial" });

// The emulators may serve the next test file too: no minimum version and no announcement stay.
test.afterAll(async ({ cloud }) => {
  await patchDocument(cloud, "config/app", { min_version: { stringValue: "0.0.0" } });
  await patchDocument(cloud, "config/announcement", { message: { stringValue: "" } });
});

test("an announcement for everyone shows to a guest once, as text", async ({
  bridge,
  operatorToken,
  appPage,
  artifactPath,
}) => {
  await setMinimum(bridge, operatorToken, "0.0.0");
  await publish(
    bridge,
    operatorToken,
    "  <b>Servers</b> restart at 02:00\nSave your drafts.  ",
    "all",
  );
  await appPage.reload();
  const card = new Announcement(appPage);
  await expect(card.root).toBeVisible();
  await expect(card.heading).toBeVisible();
  await expect(card.text).toHaveText("<b>Servers</b> restart at 02:00\nSave your drafts.");
  await expect(card.bold).toHaveCount(0);
  await appPage.screenshot({ path: artifactPath("announcement.png"), animations: "disabled" });

  await card.ok.click();
  await expect(card.root).toBeHidden();
  // Dismissed on this machine: the next page load reads it again and keeps it away.
  const read = appPage.waitForResponse((r) => r.url().includes("/documents/config/announcement"));
  await appPage.reload();
  await read;
  await expect(card.root).toBeHidden();
});

test("an announcement for specific users is not shown to a guest", async ({
  bridge,
  cloud,
  operatorToken,
  appPage,
}) => {
  const player = await makeAccount(cloud, "Finch");
  await publish(bridge, operatorToken, "Testers: try the new picker", "users", [player.uid]);
  const read = appPage.waitForResponse((r) => r.url().includes("/documents/config/announcement"));
  await appPage.reload();
  // The document store refuses it to a guest; the page shows nothing, as for no announcement.
  expect((await read).status()).toBe(403);
  await expect(new Announcement(appPage).root).toBeHidden();
  await publish(bridge, operatorToken, "", "all");
});

test("a minimum version above ours locks a player, counting its three reminders down", async ({
  bridge,
  operatorToken,
  appPage,
  artifactPath,
}) => {
  await setMinimum(bridge, operatorToken, "99.0.0");
  await appPage.reload();
  const lock = new ForcedUpdate(appPage);
  await expect(lock.offer).toBeVisible();
  await expect(lock.offer).toContainText(
    "A critical update is available (v99.0.0). You have 3 reminders left before the app locks.",
  );
  await expect(lock.updateNow("99.0.0")).toBeEnabled();
  await appPage.screenshot({ path: artifactPath("forced-update.png"), animations: "disabled" });

  // Each reminder hides the lock; a restart brings it back with one reminder fewer.
  for (const left of ["3 reminders", "2 reminders", "1 reminder"]) {
    await lock.remindLater(left).click();
    await expect(lock.layer).toBeHidden();
    await appPage.reload();
  }
  await expect(lock.locked).toContainText("Brisvane cannot be used until you update to v99.0.0.");
  await expect(lock.lockedReminders).toHaveCount(0);
  expect(await appPage.evaluate(() => localStorage.getItem("update_warnings"))).toBe("3");
  await appPage.screenshot({
    path: artifactPath("forced-update-locked.png"),
    animations: "disabled",
  });

  // Cleared by the operator: the next start finds the version current and forgets the reminders.
  await setMinimum(bridge, operatorToken, "1.0.0");
  await appPage.reload();
  await expect
    .poll(() => appPage.evaluate(() => localStorage.getItem("update_warnings")))
    .toBeNull();
  await expect(lock.layer).toBeHidden();
});
