import { expect, test } from "../fixtures/google-sign-in";
import { Account } from "../pages/account";
import { GoogleConsent } from "../pages/google-consent";

const email = `google-player-${Date.now()}@example.com`;
const username = `gale_${Date.now() % 100000}`;

test("Continue with Google, cancelled once at the consent page and tried again, signs a new player in", async ({
  appPage,
  context,
  browserOpener,
}) => {
  // Two trips through the system browser, the code exchange and the record's first write against
  // the emulators: more than the default 30 s on a loaded two-core machine.
  test.setTimeout(90_000);
  const account = new Account(appPage);
  const google = account.dialog.getByRole("button", { name: "Continue with Google" });
  await account.openSignIn();

  // The browser is handed the consent page; the player cancels there.
  let seen = browserOpener.count();
  await google.click();
  const tab = await context.newPage();
  await tab.goto(await browserOpener.next(seen));
  const consent = new GoogleConsent(tab);
  await consent.cancelButton.click();
  await expect(account.dialog.getByRole("alert")).toContainText("Google sign-in was cancelled.", {
    timeout: 15_000,
  });
  await expect(google).toBeEnabled();

  // At once again, this time approved: the listener's page thanks the player, and the page asks
  // the new account for its username.
  seen = browserOpener.count();
  await google.click();
  await tab.goto(await browserOpener.next(seen));
  await consent.approveAs(email);
  await expect(tab.getByRole("heading", { name: "Signed in to Brisvane!" })).toBeVisible();
  await expect(account.usernameScreen).toBeVisible({ timeout: 15_000 });
  await account.usernameScreen.getByLabel("Username").fill(username);
  await account.usernameScreen.getByRole("button", { name: "Continue →" }).click();
  await account.expectSignedInAs(username);
});
