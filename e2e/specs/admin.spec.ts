import { makeAccount, type Account as CloudAccount } from "../fixtures/accounts";
import { expect, listDocuments, patchDocument, test, type Cloud } from "../fixtures/cloud";
import { Account } from "../pages/account";
import { AdminPanel } from "../pages/admin-panel";

// An operator runs the service from the panel, against the cloud emulators: each test signs the
// operator in on a fresh page and works on records it made itself.
test.describe.configure({ mode: "serial" });

let operator: CloudAccount;

test.beforeAll(async ({ cloud }) => {
  operator = await makeAccount(cloud, "Warden", { operator: true });
});

// The emulators may serve the next test file too: no minimum version and no announcement stay.
test.afterAll(async ({ cloud }) => {
  await patchDocument(cloud, "config/app", { min_version: { stringValue: "0.0.0" } });
  await patchDocument(cloud, "config/announcement", { message: { stringValue: "" } });
});

async function signInOperator(account: Account) {
  await account.openSignIn();
  await account.signIn(operator.email, operator.password, false);
  await account.expectSignedInAs(operator.username);
}

async function seedDevice(cloud: Cloud, id: string, fields: Record<string, string>) {
  const typed = Object.fromEntries(
    Object.entries({ created: "1766000000", reason: "", admin_label: "", ...fields }).map(
      ([k, v]) => [k, { stringValue: v }],
    ),
  );
  await patchDocument(cloud, `devices/${id}`, { ...typed, banned: { booleanValue: false } });
}

const isAnnouncementRead = (response: { url(): string }) =>
  response.url().includes("/documents/config/announcement");

async function document(cloud: Cloud, collection: string, id: string) {
  const all = await listDocuments(cloud, collection);
  return all.find((d) => d.name.endsWith(`/${collection}/${id}`));
}

test("an operator lists users and bans an account with its devices", async ({
  appPage,
  cloud,
  artifactPath,
}) => {
  const player = await makeAccount(cloud, "Rowan");
  const deviceId = `dev_${Date.now().toString(16).padStart(32, "0")}`;
  await seedDevice(cloud, deviceId, {
    uid: player.uid,
    username: player.username,
    email: player.email,
    device_name: "RIFT-PC",
    app_version: "1.0.68",
    last_seen: String(Math.floor(Date.now() / 1000)),
  });
  const account = new Account(appPage);
  await signInOperator(account);
  const admin = new AdminPanel(appPage);
  await admin.open();
  await expect(admin.panel.getByText("Total Users")).toBeVisible();
  await appPage.screenshot({ path: artifactPath("admin-dashboard.png"), animations: "disabled" });

  await admin.tab("Users");
  const row = admin.userRow(player.username);
  await expect(row).toContainText(player.email);
  await expect(admin.userRow(operator.username).getByRole("button")).toHaveCount(0);
  await appPage.screenshot({ path: artifactPath("admin-users.png"), animations: "disabled" });

  admin.acceptNextConfirmation(`Ban "${player.username}" and every linked device?`);
  await row.getByRole("button", { name: "Ban acct+devices" }).click();
  await expect(admin.message).toHaveText("User banned. Banned 1/1 linked device(s).");
  await expect(row.getByText("BANNED")).toBeVisible();
  const user = await document(cloud, "users", player.uid);
  expect(user?.fields["is_banned"]).toEqual({ booleanValue: true });
  const device = await document(cloud, "devices", deviceId);
  expect(device?.fields["banned"]).toEqual({ booleanValue: true });
  expect(device?.fields["reason"]).toEqual({ stringValue: `Account banned: ${player.username}` });

  await row.getByRole("button", { name: "Unban" }).click();
  await expect(admin.message).toHaveText("User unbanned.");
  await expect(row.getByRole("button", { name: "Ban", exact: true })).toBeVisible();
});

test("an operator groups a machine's old device records and removes them", async ({
  appPage,
  cloud,
  artifactPath,
}) => {
  const player = await makeAccount(cloud, "Kestrel");
  const now = Math.floor(Date.now() / 1000);
  const ids = ["a", "b", "c"].map((s) => `dev_${s.repeat(24)}${String(now).slice(-8)}`);
  for (const [index, id] of ids.entries()) {
    await seedDevice(cloud, id, {
      uid: player.uid,
      username: player.username,
      email: player.email,
      device_name: index === 1 ? "kestrel-laptop" : "KESTREL-LAPTOP",
      app_version: `1.0.${60 + index}`,
      last_seen: String(now - 1000 * (3 - index)),
    });
  }
  const account = new Account(appPage);
  await signInOperator(account);
  const admin = new AdminPanel(appPage);
  await admin.open();
  await admin.tab("Devices");
  const search = admin.panel.getByLabel("Search devices");
  await search.fill(player.uid);
  await expect(admin.deviceGroups()).toHaveCount(1);
  const group = admin.deviceGroups().first();
  await expect(group).toContainText("3 IDs on this PC");
  await expect(group).toContainText("2 old duplicate ID(s) for same user and PC");
  await admin.panel.getByRole("checkbox", { name: "Show old IDs" }).check();
  await expect(group.getByRole("article")).toHaveCount(3);
  await appPage.screenshot({ path: artifactPath("admin-devices.png"), animations: "disabled" });

  admin.acceptNextConfirmation("Remove 2 old duplicate device ID(s) for KESTREL-LAPTOP?");
  await group.getByRole("button", { name: "Remove old IDs" }).click();
  await expect(admin.message).toHaveText("Removed 2/2 old duplicate device record(s).");
  await expect(group.getByRole("article")).toHaveCount(1);
  await expect(admin.deviceCard(ids[2]!)).toBeVisible();
  for (const id of ids.slice(0, 2)) expect(await document(cloud, "devices", id)).toBeUndefined();

  // A machine banned before anyone signs in on it, by its pasted ID.
  const pasted = `dev_${"f".repeat(24)}${String(now).slice(-8)}`;
  await admin.panel.getByLabel("Device ID to ban").fill(pasted);
  await admin.panel.getByLabel("Reason for the manual ban").fill("Chargeback");
  await admin.panel.getByLabel("Reason for the manual ban").press("Enter");
  await expect(admin.message).toHaveText("Device banned.");
  const banned = await document(cloud, "devices", pasted);
  expect(banned?.fields["reason"]).toEqual({ stringValue: "Chargeback" });
});

test("an operator's auto-accept warning sits in the middle of the window", async ({ appPage }) => {
  await signInOperator(new Account(appPage));
  await appPage.getByRole("tab", { name: /Automation/ }).click();
  await appPage.getByRole("switch", { name: "Auto-accept" }).click();
  const warning = appPage.getByRole("dialog", { name: "Warning" });
  await expect(warning.getByRole("button", { name: "I Acknowledge" })).toBeVisible();
  const offCentre = await warning.evaluate((card) => {
    const middle = (r: DOMRect) => r.left + r.width / 2;
    const content = card.querySelector(".db-warning") as HTMLElement;
    return [
      middle(card.getBoundingClientRect()) - innerWidth / 2,
      middle(content.getBoundingClientRect()) - innerWidth / 2,
    ].map((d) => Math.abs(Math.round(d)));
  });
  expect(offCentre.every((d) => d <= 1)).toBe(true);
  await warning.getByRole("button", { name: "I Acknowledge" }).click();
  await expect(warning).toBeHidden();
});

test("an operator saves the Riot key only with Riot's prefix", async ({ appPage, cloud }) => {
  const account = new Account(appPage);
  await signInOperator(account);
  const admin = new AdminPanel(appPage);
  await admin.open();
  await admin.tab("Riot");
  const field = admin.panel.getByLabel("API Key");
  const line = admin.panel.getByTestId("riot-key-message");
  await field.fill("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
  await admin.panel.getByRole("button", { name: "Save Key" }).click();
  await expect(line).toHaveText("Key must start with RGAPI-");
  expect(await document(cloud, "config", "riot_key")).toBeUndefined();

  await field.fill("  RGAPI-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0 ");
  await admin.panel.getByRole("button", { name: "Save Key" }).click();
  await expect(line).toHaveClass(/admin-message-ok/);
  await expect(field).toHaveValue("");
  const stored = await document(cloud, "config", "riot_key");
  expect(JSON.stringify(stored?.fields)).toContain("RGAPI-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
});

test("a targeted announcement reaches its user and not a guest; an operator is never locked", async ({
  appPage,
  cloud,
  artifactPath,
}) => {
  const reader = await makeAccount(cloud, "Lark");
  // The page's own clock, so the two-minute announcement poll can be stepped through.
  await appPage.clock.install();
  await appPage.reload();
  const account = new Account(appPage);
  await signInOperator(account);
  const admin = new AdminPanel(appPage);
  await admin.open();
  await admin.tab("Announcement");
  await admin.panel.getByLabel("Announcement message").fill("Lark: your beta access is live.");
  await admin.panel.getByRole("radio", { name: /Specific users/ }).click();
  await admin.panel.getByLabel("Search username or email").fill(reader.username);
  await admin.panel.getByRole("checkbox").check();
  await expect(admin.panel.getByText("1 selected")).toBeVisible();
  await appPage.screenshot({
    path: artifactPath("admin-announcement.png"),
    animations: "disabled",
  });
  await admin.panel.getByRole("button", { name: "Publish Announcement" }).click();
  await expect(admin.message).toHaveText("Announcement published.");

  // The minimum version above ours: the operator stays unlocked.
  await admin.tab("Devices");
  await admin.panel.getByLabel("Minimum version").fill("99.0.0");
  await admin.panel.getByRole("button", { name: "Set", exact: true }).click();
  await expect(admin.panel.getByTestId("min-version-message")).toHaveText("Min version set.");
  await admin.panel.getByRole("button", { name: "Close admin panel" }).click();
  await appPage.clock.fastForward("10:00");
  await expect(appPage.locator('[data-overlay="forced-update"]')).toHaveCount(0);

  // Signed out, the same page is a player's: locked, and not shown the targeted message.
  await account.choose("Log Out");
  await account.expectGuest();
  await expect(appPage.getByRole("dialog", { name: "Critical Update Available" })).toBeVisible();
  await appPage.getByRole("button", { name: /Remind me in 30 min/ }).click();
  const guestRead = appPage.waitForResponse(isAnnouncementRead);
  await appPage.clock.fastForward("02:00");
  expect((await guestRead).request().headers()["authorization"]).toBeUndefined();
  await expect(appPage.getByRole("dialog", { name: "Announcement" })).toHaveCount(0);

  // The reader signs in and sees it at the next poll.
  await account.openSignIn();
  await account.signIn(reader.email, reader.password, false);
  await account.expectSignedInAs(reader.username);
  await appPage.clock.fastForward("02:00");
  const card = appPage.getByRole("dialog", { name: "Announcement" });
  await expect(card).toContainText("Lark: your beta access is live.");
  await card.getByRole("button", { name: "OK" }).click();
});
