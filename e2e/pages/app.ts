import type { Page } from "@playwright/test";

import { StatusPanel } from "./status-panel";
import { TitleBar } from "./title-bar";

// The page as a whole: its parts as page objects, and what belongs to the document itself.
export class App {
  readonly titleBar: TitleBar;
  readonly status: StatusPanel;

  constructor(readonly page: Page) {
    this.titleBar = new TitleBar(page);
    this.status = new StatusPanel(page);
  }

  // A custom property as the document root computes it (the theme sets them there).
  rootProperty(name: `--${string}`): Promise<string> {
    return this.page.evaluate(
      (n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(),
      name,
    );
  }

  theme(): Promise<string | null> {
    return this.page.evaluate(() => document.documentElement.getAttribute("data-theme"));
  }
}
