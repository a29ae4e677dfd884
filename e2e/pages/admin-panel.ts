import { expect, type Locator, type Page } from "@playwright/test";

// The operators' panel: its tabs, the shared action line, the user rows and the device groups.
export class AdminPanel {
  readonly panel: Locator;
  readonly message: Locator;

  constructor(readonly page: Page) {
    this.panel = page.getByRole("dialog", { name: "Admin Panel" });
    this.message = this.panel.getByTestId("admin-message");
  }

  async open() {
    await this.page.locator("button.account-button").click();
    await this.page
      .getByRole("menu", { name: "Account" })
      .getByRole("menuitem", { name: "👑 Admin Panel" })
      .click();
    await expect(this.panel).toBeVisible();
  }

  async tab(name: "Dashboard" | "Users" | "Create" | "Announcement" | "Riot" | "Devices") {
    await this.panel.getByRole("tab", { name }).click();
  }

  userRow(name: string): Locator {
    return this.panel.getByRole("listitem", { name });
  }

  deviceGroups(): Locator {
    return this.panel.getByTestId("device-group");
  }

  deviceCard(deviceId: string): Locator {
    return this.panel.getByRole("article", { name: `Device ${deviceId}` });
  }

  // Accepts the platform confirmation the next action asks, after checking its question.
  acceptNextConfirmation(question: string) {
    this.page.once("dialog", (dialog) => {
      expect(dialog.message()).toBe(question);
      void dialog.accept();
    });
  }
}
