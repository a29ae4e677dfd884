import { expect, type Locator, type Page } from "@playwright/test";

// The title bar: product lockup, the League client indicator, the window buttons.
export class TitleBar {
  readonly root: Locator;
  readonly connection: Locator;
  readonly version: Locator;
  readonly minimize: Locator;
  readonly maximize: Locator;
  readonly close: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("banner");
    // The indicator is the title bar's one live status region.
    this.connection = this.root.getByRole("status");
    this.version = this.root.getByText(/^v\d+\.\d+\.\d+$/);
    this.minimize = this.root.getByRole("button", { name: "Minimize" });
    this.maximize = this.root.getByRole("button", { name: /^(Maximize|Restore)$/ });
    this.close = this.root.getByRole("button", { name: "Close" });
  }

  // The client poll runs every 3 s and discovery follows a process start or stop, so the bound
  // covers two poll periods.
  async expectClientMissing(timeout = 10_000) {
    await expect(this.connection).toContainText("Client not found", { timeout });
    await expect(this.connection).toHaveAttribute("data-state", "missing");
  }

  async expectClientConnected(timeout = 10_000) {
    await expect(this.connection).toContainText("Client connected", { timeout });
    await expect(this.connection).toHaveAttribute("data-state", "connected");
  }
}
