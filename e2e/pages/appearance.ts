import { expect, type Locator, type Page } from "@playwright/test";

import { Account } from "./account";

// The six themes, in the settings' order.
export const kThemes = [
  "dark-gold",
  "blood-moon",
  "void-purple",
  "freljord",
  "arcane-neon",
  "light-rift",
] as const;

export type ThemeKey = (typeof kThemes)[number];

// The Appearance section of the settings overlay, reached from the account menu: a theme the
// player picks is applied at once.
export class Appearance {
  readonly settings: Locator;

  constructor(readonly page: Page) {
    this.settings = page.getByTestId("settings-panel");
  }

  async chooseTheme(key: ThemeKey) {
    await new Account(this.page).openSettings();
    await this.settings
      .getByRole("navigation", { name: "Settings sections" })
      .getByRole("button", { name: "Appearance" })
      .click();
    // Theme and background presets share names ("Blood Moon"): the theme's button by its key.
    const button = this.settings.locator(`[data-theme-key="${key}"]`);
    await button.click();
    await expect(button).toHaveAttribute("aria-pressed", "true");
    await this.settings.getByRole("button", { name: "Close settings" }).click();
    await expect(this.settings).toBeHidden();
    await expect(this.page.locator("html")).toHaveAttribute("data-theme", key);
  }
}
