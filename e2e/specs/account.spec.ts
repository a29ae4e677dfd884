import type { Page } from "@playwright/test";

import {
  expect,
  listDocuments,
  mailedCode,
  patchDocument,
  restartProgram,
  test,
  type Cloud,
} from "../fixtures/cloud";
import { Account } from "../pages/account";
import { DraftPlan } from "../pages/draft-plan";

// A new user's road through the account, against the cloud emulators and the companion
// stand-in: each test goes on from where the one before left the account.
test.describe.configure({ mode: "serial" });

const email = `player-${Date.now()}@example.com`;
const password = "rift-walker-7";
const username = `zephyrix_${Date.now() % 100000}`;

async function userRecord(cloud: Cloud) {
  const users = await listDocuments(cloud, "users");
  const record = users.find((u) => u.fields["username"]?.["stringValue"] === username);
  if (!record) throw new Error(`no user record for ${username}`);
  return record;
}

async function reloadSignedIn(page: Page, account: Account) {
  await page.reload();
  await account.expectSignedInAs(username);
}

test("a guest plans a draft, registers, verifies the e-mail, chooses a username, keeps the plan, and a changed setting reaches the user record", async ({
  appPage,
  cloud,
  artifactPath,
}) => {
  // Four screens, a verification mail and a debounced save against the emulators: on a loaded
  // two-core machine the whole flow takes longer than the default 30 s.
  test.setTimeout(120_000);
  const account = new Account(appPage);
  // What a guest sets up before signing up: a pick, a lock delay and a theme.
  const plan = new DraftPlan(appPage);
  await plan.choose("Primary Pick", "Lux");
  await account.openSettings();
  for (let i = 0; i < 3; i++)
    await account.settings.getByRole("button", { name: "Longer lock delay" }).click();
  await account.settings.getByRole("button", { name: "Appearance" }).click();
  await account.settings.locator('[data-theme-key="blood-moon"]').click();
  await account.settings.getByRole("button", { name: "Save Settings" }).click();
  await account.settings.getByRole("button", { name: "Close settings" }).click();

  await account.openSignIn();
  await appPage.screenshot({
    path: artifactPath("account-sign-in-email.png"),
    animations: "disabled",
  });

  await account.register(email, password);
  await expect(account.dialog.getByRole("status")).toHaveText(
    "Account created! Sign in to verify your email.",
  );
  await appPage.screenshot({
    path: artifactPath("account-sign-in-register.png"),
    animations: "disabled",
  });
  // The dialog hands over to the password step by itself, once registration's round trip to the
  // account and document stores is done: seconds on a loaded machine.
  await expect(account.dialog).toHaveAttribute("data-step", "password", { timeout: 15_000 });
  await appPage.screenshot({
    path: artifactPath("account-sign-in-password.png"),
    animations: "disabled",
  });
  await account.signIn(email, password, true);

  await expect(account.verifyScreen).toBeVisible({ timeout: 15_000 });
  await expect(account.verifyScreen).toContainText(`We sent a six-digit code to ${email}.`);
  await expect(
    account.verifyScreen.getByRole("button", { name: /Send another code in \d+s/ }),
  ).toBeDisabled();
  const code = account.verifyScreen.getByLabel("Verification code");
  await code.pressSequentially("ab12");
  await expect(code).toHaveValue("12");
  await expect(account.verifyScreen.getByRole("button", { name: "Verify email" })).toBeDisabled();
  await appPage.screenshot({
    path: artifactPath("account-verify-email.png"),
    animations: "disabled",
  });
  // Pasted as the mail sets it out, in two groups of three.
  const mailed = await mailedCode(cloud, email);
  await code.fill("");
  await appPage.keyboard.insertText(`${mailed.slice(0, 3)} ${mailed.slice(3)}`);
  await expect(code).toHaveValue(mailed);
  await account.verifyScreen.getByRole("button", { name: "Verify email" }).click();

  await expect(account.usernameScreen).toBeVisible({ timeout: 10_000 });
  await appPage.screenshot({
    path: artifactPath("account-choose-username.png"),
    animations: "disabled",
  });
  await account.usernameScreen.getByLabel("Username").fill(`  ${username} `);
  await account.usernameScreen.getByRole("button", { name: "Continue →" }).click();
  await account.expectSignedInAs(username);

  // The new account started from the guest's plan and keeps it in its record.
  await expect(plan.slot("Primary Pick")).toHaveAccessibleName("Primary Pick: Lux");
  await expect(appPage.locator("html")).toHaveAttribute("data-theme", "blood-moon");
  await expect
    .poll(
      async () => {
        const f = (await userRecord(cloud)).fields;
        return [
          f["pick_champ"]?.["stringValue"],
          f["auto_lock_delay"]?.["integerValue"],
          f["theme"]?.["stringValue"],
        ];
      },
      { timeout: 10_000 },
    )
    .toEqual(["Lux", "3", "blood-moon"]);

  await account.openSettings();
  await expect(account.settings.getByTestId("lock-delay-value")).toHaveText("3s");
  await account.settings.getByRole("button", { name: "Shorter lock delay" }).click();
  await account.settings.getByRole("button", { name: "Save Settings" }).click();
  await expect(account.settings.getByText("✓ Saved")).toBeVisible();
  await appPage.screenshot({ path: artifactPath("settings-general.png"), animations: "disabled" });
  await expect
    .poll(async () => (await userRecord(cloud)).fields["auto_lock_delay"]?.["integerValue"], {
      timeout: 10_000,
    })
    .toBe("2");

  // The profile icon travels with the account as well, and the account button shows it.
  await account.settings.getByRole("button", { name: "Account", exact: true }).click();
  await account.settings.getByRole("button", { name: "Profile icon 588" }).click();
  await account.settings.getByRole("button", { name: "Save Settings" }).click();
  await appPage.screenshot({ path: artifactPath("settings-account.png"), animations: "disabled" });
  await expect
    .poll(async () => (await userRecord(cloud)).fields["profile_icon_id"]?.["integerValue"], {
      timeout: 10_000,
    })
    .toBe("588");
  await expect(account.accountButton().locator("img")).toHaveAttribute(
    "src",
    /profileicon\/588\.png$/,
  );
});

test("a restart signs the remembered account in again; after signing out the next start is a guest's", async ({
  appPage,
  stack,
}) => {
  const account = new Account(appPage);
  await account.expectSignedInAs(username);
  // The secret lives in the system's credential store, not in the page's storage.
  expect(await appPage.evaluate(() => localStorage.getItem("refresh_token"))).toBeNull();

  await restartProgram(stack);
  await reloadSignedIn(appPage, account);
  // The settings came back with the account.
  await account.openSettings();
  await expect(account.settings.getByTestId("lock-delay-value")).toHaveText("2s");
  await account.settings.getByRole("button", { name: "Close settings" }).click();

  await account.choose("Log Out");
  await account.expectGuest();
  await restartProgram(stack);
  await appPage.reload();
  // Nothing signs in: the button stays the guest's through the time a sign-in takes.
  await appPage.waitForTimeout(3_000);
  await account.expectGuest();
});

test("a device banned by an operator shows the ban screen within 30 s, and unbanning lifts it", async ({
  appPage,
  cloud,
  bridge,
  artifactPath,
}) => {
  await appPage.clock.install();
  await appPage.reload();
  const account = new Account(appPage);
  await account.openSignIn();
  await account.signIn(email, password, false);
  await account.expectSignedInAs(username);
  const deviceId = (await bridge.invoke("get_device_id")) as string;
  await expect
    .poll(async () =>
      (await listDocuments(cloud, "devices")).some((d) => d.name.endsWith(deviceId)),
    )
    .toBe(true);

  await patchDocument(cloud, `devices/${deviceId}`, {
    banned: { booleanValue: true },
    reason: { stringValue: "testing the ban screen" },
  });
  await appPage.clock.runFor(30_000);
  await expect(account.banScreen).toBeVisible();
  await expect(account.banScreen).toContainText("Access Denied");
  await expect(account.banScreen).toContainText(
    "Your device has been banned: testing the ban screen",
  );
  await expect(account.banScreen).toContainText(`Device ID: ${deviceId}`);
  await appPage.screenshot({
    path: artifactPath("account-device-ban.png"),
    animations: "disabled",
  });

  await patchDocument(cloud, `devices/${deviceId}`, { banned: { booleanValue: false } });
  await appPage.clock.runFor(30_000);
  await expect(account.banScreen).toBeHidden();
  await account.choose("Log Out");
});

test.describe("with nothing stored", () => {
  test.use({ pageStorage: {} });

  test("Reset All Data forgets everything and returns to first-run setup", async ({
    appPage,
    artifactPath,
  }) => {
    const account = new Account(appPage);
    const setup = appPage.getByRole("dialog", { name: "Prepare Brisvane" });
    await expect(setup).toBeVisible();
    await setup.getByRole("button", { name: "Explore app first" }).click();
    await appPage.evaluate(() => localStorage.setItem("saved_email", "someone@example.com"));

    await account.openSettings();
    await appPage.screenshot({
      path: artifactPath("settings-overlay.png"),
      animations: "disabled",
    });
    let question = "";
    appPage.once("dialog", (dialog) => {
      question = dialog.message();
      void dialog.dismiss();
    });
    await account.settings.getByRole("button", { name: "Reset All Data" }).click();
    expect(question).toBe("Reset all local data? This cannot be undone.");
    expect(await appPage.evaluate(() => localStorage.getItem("saved_email"))).toBe(
      "someone@example.com",
    );

    appPage.once("dialog", (dialog) => void dialog.accept());
    await Promise.all([
      appPage.waitForEvent("load"),
      account.settings.getByRole("button", { name: "Reset All Data" }).click(),
    ]);
    await expect(setup).toBeVisible();
    expect(await appPage.evaluate(() => localStorage.getItem("saved_email"))).toBeNull();
    await account.expectGuest();
  });
});

test("each theme, as the settings' Appearance tab shows it", async ({ appPage, artifactPath }) => {
  const account = new Account(appPage);
  await account.openSettings();
  await account.settings.getByRole("button", { name: "Appearance" }).click();
  for (const [key, name] of [
    ["dark-gold", "Dark Gold"],
    ["blood-moon", "Blood Moon"],
    ["void-purple", "Void Purple"],
    ["freljord", "Freljord Ice"],
    ["arcane-neon", "Arcane Neon"],
    ["light-rift", "Light Rift"],
  ] as const) {
    const choice = account.settings.locator(`[data-theme-key="${key}"]`);
    await expect(choice).toHaveText(name);
    await choice.click();
    await expect(appPage.locator("html")).toHaveAttribute("data-theme", key);
    await appPage.screenshot({
      path: artifactPath(`settings-theme-${key}.png`),
      animations: "disabled",
    });
  }
  await account.settings.getByRole("button", { name: "Summoner Rift" }).click();
  await expect
    .poll(() =>
      appPage.evaluate(() =>
        getComputedStyle(document.documentElement).getPropertyValue("--app-bg-opacity").trim(),
      ),
    )
    .toBe("0.18");
  await appPage.screenshot({
    path: artifactPath("settings-background-rift.png"),
    animations: "disabled",
  });
  // The sliders, in the theme's colours.
  await account.settings.getByRole("slider", { name: "Blur" }).scrollIntoViewIfNeeded();
  await appPage.screenshot({ path: artifactPath("settings-sliders.png"), animations: "disabled" });

  // The same panel as the workspace's Settings tab; its close returns to the Draft Plan.
  await account.settings.getByRole("button", { name: "Close settings" }).click();
  await appPage.getByRole("tab", { name: /Settings/ }).click();
  await expect(account.settings).toBeVisible();
  await appPage.screenshot({ path: artifactPath("settings-embedded.png"), animations: "disabled" });
  await account.settings.getByRole("button", { name: "Close settings" }).click();
  await expect(appPage.getByRole("tab", { name: /Draft Plan/ })).toHaveAttribute(
    "aria-selected",
    "true",
  );
});
