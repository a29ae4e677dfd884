import { expect, type Locator, type Page } from "@playwright/test";

// The draft workspace: the tabs, the connection box under them, the start section at the foot of
// the column (status message, Start/Stop) and the selected tab's content.
export class Workspace {
  readonly tabs: Locator;
  readonly connectionBox: Locator;
  readonly status: Locator;
  readonly startButton: Locator;
  readonly stopButton: Locator;
  readonly content: Locator;
  readonly timeline: Locator;

  constructor(page: Page) {
    this.tabs = page.getByRole("tablist", { name: "Workspace sections" });
    this.connectionBox = page.getByTestId("connection-box");
    // The start section's status message is the one live line at the foot of the column.
    this.status = page.locator(".workspace-foot [aria-live]");
    this.startButton = page.getByRole("button", { name: /^▶\s+Start$/ });
    this.stopButton = page.getByRole("button", { name: /^⏹\s+Stop$/ });
    this.content = page.getByRole("tabpanel");
    // The Automation tab's card of the latest champion-select, queue and client statuses.
    this.timeline = page.getByRole("region", { name: "Automation timeline" });
  }

  tab(title: string): Locator {
    return this.tabs.getByRole("tab", { name: title });
  }

  async openTab(title: string) {
    await this.tab(title).click();
    await expect(this.tab(title)).toHaveAttribute("aria-selected", "true");
  }

  // The card headings of the open tab, top to bottom.
  cardTitles(): Promise<string[]> {
    return this.content.locator("h3").allTextContents();
  }

  async expectConnected(timeout = 12_000) {
    await expect(this.connectionBox).toHaveAttribute("data-connected", "true", { timeout });
    await expect(this.connectionBox).toContainText("League connected");
    await expect(this.connectionBox).toContainText("Automation is ready");
  }

  async expectOffline(timeout = 12_000) {
    await expect(this.connectionBox).toHaveAttribute("data-connected", "false", { timeout });
    await expect(this.connectionBox).toContainText("League offline");
    await expect(this.connectionBox).toContainText("Open League to connect");
  }
}
