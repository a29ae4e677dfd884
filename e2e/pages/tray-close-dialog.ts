import type { Locator, Page } from "@playwright/test";

// The notice shown before the first close hides the window to the tray.
export class TrayCloseDialog {
  readonly root: Locator;
  readonly keepRunning: Locator;
  readonly cancel: Locator;
  readonly cancelX: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("dialog", { name: "Brisvane will stay in your tray" });
    this.keepRunning = this.root.getByRole("button", { name: "Keep running" });
    this.cancel = this.root.getByRole("button", { name: "Cancel", exact: true });
    this.cancelX = this.root.getByRole("button", { name: "Cancel close" });
  }
}
