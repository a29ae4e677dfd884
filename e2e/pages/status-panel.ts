import { expect, type Locator, type Page } from "@playwright/test";

// The automation status panel: run badge, the latest status line, the status log.
export class StatusPanel {
  readonly root: Locator;
  readonly log: Locator;
  readonly entries: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("region", { name: "Automation" });
    this.log = this.root.getByRole("list", { name: "Status log" });
    this.entries = this.log.locator(".status-log-entry");
  }

  // The log's messages, oldest first.
  async messages(): Promise<string[]> {
    return this.entries.locator(".status-log-message").allTextContents();
  }

  async expectMessage(message: string | RegExp, timeout = 10_000) {
    await expect(
      this.log.locator(".status-log-message").filter({ hasText: message }).first(),
    ).toBeVisible({
      timeout,
    });
  }
}
