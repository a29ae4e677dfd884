import { expect, type Locator, type Page } from "@playwright/test";

// First-run setup: the numbered steps, the game-mode list, the pick and ban steps that hand over
// to the champion picker, and its two way out.
export class SetupDialog {
  readonly root: Locator;
  readonly gameMode: Locator;
  readonly firstPick: Locator;
  readonly firstBan: Locator;
  readonly finish: Locator;
  readonly explore: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("dialog", { name: "Prepare Brisvane" });
    this.gameMode = this.root.getByRole("combobox", { name: "Game mode" });
    this.firstPick = this.root.getByRole("button", { name: "Choose your first pick" });
    this.firstBan = this.root.getByRole("button", { name: "Choose your first ban" });
    // Its label says what is missing while it cannot be pressed.
    this.finish = this.root.getByRole("button", {
      name: /^(Finish setup|Complete the steps above)$/,
    });
    this.explore = this.root.getByRole("button", { name: "Explore app first" });
  }

  // A step's row, found by its title.
  step(title: string): Locator {
    return this.root.locator(".setup-step").filter({ hasText: title });
  }

  async expectFinishDisabled() {
    await expect(this.finish).toBeDisabled();
    await expect(this.finish).toHaveText("Complete the steps above");
  }

  async expectFinishEnabled(timeout?: number) {
    await expect(this.finish).toBeEnabled({ timeout });
    await expect(this.finish).toHaveText("Finish setup");
  }
}
