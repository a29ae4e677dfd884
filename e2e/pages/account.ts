import { expect, type Locator, type Page } from "@playwright/test";

// The account button and its menu, the sign-in dialog, the verification and username screens,
// the device-ban screen and the settings overlay.
export class Account {
  readonly menu: Locator;
  readonly dialog: Locator;
  readonly verifyScreen: Locator;
  readonly usernameScreen: Locator;
  readonly banScreen: Locator;
  readonly settings: Locator;

  constructor(readonly page: Page) {
    this.menu = page.getByRole("menu", { name: "Account" });
    this.dialog = page.getByTestId("sign-in-dialog");
    this.verifyScreen = page.getByTestId("verify-email-screen");
    this.usernameScreen = page.getByTestId("username-screen");
    this.banScreen = page.getByTestId("device-ban-screen");
    this.settings = page.getByTestId("settings-panel");
  }

  accountButton(): Locator {
    return this.page.locator("button.account-button");
  }

  async choose(item: string) {
    await this.accountButton().click();
    await this.menu.getByRole("menuitem", { name: item }).click();
  }

  async openSignIn() {
    await this.choose("Sign In / Sign Up");
    await expect(this.dialog).toBeVisible();
  }

  async register(email: string, password: string) {
    await this.dialog.getByRole("button", { name: "Create a new account" }).click();
    await this.dialog.getByLabel("Email Address", { exact: true }).fill(email);
    await this.dialog.getByLabel("Create Password").fill(password);
    await this.dialog.getByLabel("Confirm Password").fill(password);
    await this.dialog.getByRole("button", { name: "Create Account" }).click();
  }

  async signIn(email: string, password: string, remember: boolean) {
    if ((await this.dialog.getAttribute("data-step")) === "email") {
      await this.dialog.getByLabel("Your Email Address").fill(email);
      await this.dialog.getByRole("button", { name: "Continue", exact: true }).click();
    }
    await expect(this.dialog).toHaveAttribute("data-step", "password");
    await this.dialog.getByLabel("Password", { exact: true }).fill(password);
    await this.dialog.getByRole("checkbox", { name: "Remember me" }).setChecked(remember);
    await this.dialog.getByRole("button", { name: "Sign In", exact: true }).click();
  }

  // The dialog opened from the account menu, a made account signed in without "Remember me".
  async signInAs(player: { email: string; password: string; username: string }) {
    await this.openSignIn();
    await this.signIn(player.email, player.password, false);
    await this.expectSignedInAs(player.username);
  }

  async expectSignedInAs(username: string, timeout = 15_000) {
    await expect(this.accountButton()).toContainText(username, { timeout });
  }

  async expectGuest(timeout = 5_000) {
    await expect(this.accountButton()).toContainText("Login / Sign Up", { timeout });
  }

  async openSettings() {
    await this.choose("Settings");
    await expect(this.settings).toBeVisible();
  }
}
