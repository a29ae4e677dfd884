import type { Page } from "@playwright/test";

import { expect, test } from "../fixtures/harness";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

// The frame's measures at the window's smallest size, and in a narrow view where the side column
// and the main area's insets shrink.
const kSizes = [
  { width: 1200, height: 780, side: 270, insetX: 28, insetY: 18 },
  { width: 1080, height: 780, side: 220, insetX: 12, insetY: 12 },
];

type Box = { x: number; y: number; width: number; height: number };

async function box(page: Page, selector: string): Promise<Box> {
  const found = await page.locator(selector).boundingBox();
  if (!found) throw new Error(`${selector} is not on screen`);
  return found;
}

// The document never scrolls as a whole: nothing reaches past the window's edges.
function pageOverflow(page: Page): Promise<{ x: number; y: number }> {
  return page.evaluate(() => {
    const root = document.scrollingElement ?? document.documentElement;
    return { x: root.scrollWidth - root.clientWidth, y: root.scrollHeight - root.clientHeight };
  });
}

for (const size of kSizes) {
  test(`the frame at ${size.width}×${size.height} fits the window without scrolling`, async ({
    appPage,
    artifactPath,
  }) => {
    await appPage.setViewportSize({ width: size.width, height: size.height });
    const app = new App(appPage);
    await app.workspace.expectConnected();

    const title = await box(appPage, "header");
    expect(title).toMatchObject({ x: 0, y: 0, width: size.width, height: 36 });
    const side = await box(appPage, ".workspace-side");
    expect(side.x).toBe(0);
    expect(side.width).toBe(size.side);
    // The side column runs from under the title bar to the window's foot, start section included.
    expect(side.y).toBe(36);
    expect(side.y + side.height).toBe(size.height);
    const foot = await box(appPage, ".workspace-foot");
    expect(foot.y + foot.height).toBeLessThanOrEqual(size.height);
    const content = await box(appPage, ".workspace-content");
    expect(content.x).toBe(size.side);
    expect(content.x + content.width).toBe(size.width);

    // Every tab keeps the page still; a tall tab scrolls inside its own column.
    for (const tab of ["Draft Plan", "Automation", "Tools & Insights"]) {
      await app.workspace.openTab(tab);
      expect(await pageOverflow(appPage), tab).toEqual({ x: 0, y: 0 });
      await appPage.screenshot({ path: artifactPath(`layout-${size.width}-${tab[0]}.png`) });
    }

    // The main area floats over the workspace at its insets.
    await app.workspace.openTab("Draft Plan");
    await new DraftPlan(appPage).openPicker("Primary Pick");
    // Measured once its rise (a transform) has ended.
    const panel = appPage.locator(".main-area");
    await expect.poll(() => panel.evaluate((el) => el.getAnimations().length)).toBe(0);
    const main = await box(appPage, ".main-area");
    expect(main).toEqual({
      x: size.insetX,
      y: 36 + size.insetY,
      width: size.width - 2 * size.insetX,
      height: size.height - 36 - 2 * size.insetY,
    });
    expect(await pageOverflow(appPage)).toEqual({ x: 0, y: 0 });
    await appPage.screenshot({ path: artifactPath(`layout-${size.width}-picker.png`) });
  });
}
