import { expect, type Page } from "@playwright/test";

import { TitleBar } from "./title-bar";
import { Workspace } from "./workspace";

// The page as a whole: its parts as page objects, and what belongs to the document itself.
export class App {
  readonly titleBar: TitleBar;
  readonly workspace: Workspace;

  constructor(readonly page: Page) {
    this.titleBar = new TitleBar(page);
    this.workspace = new Workspace(page);
  }

  // Until the page's first render has replaced the document's static frame: the page has started,
  // its start-up timers included. A test that steps a fake clock right after a load waits for it,
  // since the document's load event comes before the page's script has run.
  async started(): Promise<void> {
    await expect(this.page.locator("[data-static-shell]")).toHaveCount(0);
    await expect(this.page.locator("#root > *")).not.toHaveCount(0);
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

  // Loads `url` as an <img> of the page and answers its natural size (0 × 0 when it fails).
  imageSize(url: string): Promise<{ width: number; height: number }> {
    return this.page.evaluate(
      (src) =>
        new Promise<{ width: number; height: number }>((resolve) => {
          const image = new Image();
          image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
          image.onerror = () => resolve({ width: 0, height: 0 });
          image.src = src;
        }),
      url,
    );
  }
}
