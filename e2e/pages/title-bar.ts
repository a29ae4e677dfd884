import { expect, type Locator, type Page } from "@playwright/test";

// The title bar: product lockup, the League client indicator or the Riot profile button, the
// account button and the window buttons.
export class TitleBar {
  readonly root: Locator;
  readonly connection: Locator;
  readonly profile: Locator;
  readonly profileIcon: Locator;
  readonly minimize: Locator;
  readonly maximize: Locator;
  readonly close: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("banner");
    // The indicator is the title bar's one live status region; the profile replaces it.
    this.connection = this.root.getByRole("status");
    this.profile = this.root.getByTestId("riot-profile");
    this.profileIcon = this.profile.locator("img");
    this.minimize = this.root.getByRole("button", { name: "Minimize" });
    this.maximize = this.root.getByRole("button", { name: /^(Maximize|Restore)$/ });
    this.close = this.root.getByRole("button", { name: "Close" });
  }

  // The client poll runs every 3 s and discovery follows a process start or stop, so the bound
  // covers a few poll periods.
  async expectClientMissing(timeout = 12_000) {
    await expect(this.connection).toHaveAttribute("data-state", "missing", { timeout });
    await expect(this.connection).toHaveText("Client not found");
    await expect(this.profile).toBeHidden();
  }

  // Connected and the profile read: the indicator has given way to the Riot profile button.
  async expectProfile(name: string, level: number, timeout = 12_000) {
    await expect(this.profile).toBeVisible({ timeout });
    await expect(this.profile).toContainText(name, { timeout });
    await expect(this.profile).toContainText(`Lv ${level}`);
    await expect(this.connection).toBeHidden();
  }
}
