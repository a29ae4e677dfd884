import type { Locator, Page } from "@playwright/test";

import { makeAccount } from "../fixtures/accounts";
import { expect, test as base } from "../fixtures/riot";
import { UpdateHost } from "../fixtures/update-host";
import { Account } from "../pages/account";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";
import { ToolsInsights } from "../pages/tools-insights";

// What floats over the page keeps to its place: the top-threats popover inside the Match Analysis
// card, the update bar over no control a player needs, at the window's smallest size and a large
// one.
const test = base.extend<object, { updateHost: UpdateHost }>({
  updateHost: [
    async ({}, use) => {
      const host = await UpdateHost.start("1.0.69");
      try {
        await use(host);
      } finally {
        await host.stop();
      }
    },
    { timeout: 30_000, scope: "worker" },
  ],
  stackOptions: [
    async ({ cloud, riotUrl, updateHost }, use) => {
      await use({
        settings: { ...cloud.settings, riot_api_url_template: riotUrl, ...updateHost.settings },
      });
    },
    { scope: "worker" },
  ],
});

const kSizes = [
  { width: 1200, height: 780 },
  { width: 1600, height: 1000 },
];

type Box = { x: number; y: number; width: number; height: number };

async function boxOf(what: Locator): Promise<Box> {
  const found = await what.boundingBox();
  if (!found) throw new Error(`${what} is not on screen`);
  return found;
}

const inside = (inner: Box, outer: Box) =>
  inner.x >= outer.x &&
  inner.y >= outer.y &&
  inner.x + inner.width <= outer.x + outer.width &&
  inner.y + inner.height <= outer.y + outer.height;

const overlap = (a: Box, b: Box) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// Every control and message the player can see and reach, with its box, outside `except`.
function reachable(page: Page, except: Locator): Promise<{ what: string; box: Box }[]> {
  return except.evaluate((skip) => {
    const selector =
      'button, input, select, textarea, a[href], [role="button"], [role="alert"], [role="status"]';
    return Array.from(document.querySelectorAll<HTMLElement>(selector))
      .filter((element) => !skip.contains(element) && element.checkVisibility())
      .map((element) => {
        const r = element.getBoundingClientRect();
        const what = element.getAttribute("aria-label") || element.textContent?.trim() || "";
        return {
          what: `${element.tagName.toLowerCase()} "${what.slice(0, 40)}"`,
          box: { x: r.x, y: r.y, width: r.width, height: r.height },
        };
      })
      .filter(({ box }) => box.width > 0 && box.height > 0);
  });
}

test("the top-threats popover stays inside the Match Analysis card", async ({
  cloud,
  appPage,
  artifactPath,
}) => {
  // Sign-in and the analysis each wait on the stand-ins.
  test.setTimeout(60_000);
  await new Account(appPage).signInAs(await makeAccount(cloud, "Lantern"));
  const app = new App(appPage);
  await new DraftPlan(appPage).choose("Primary Pick", "Ahri");
  await app.workspace.openTab("Tools & Insights");
  const tools = new ToolsInsights(appPage);
  await tools.useRiotId("Zephyrix", "NA1", "NA");
  await tools.analyzeMatches();

  const dashboardButton = tools.matchAnalysis.getByRole("button", {
    name: "Open matchup dashboard",
  });
  for (const size of kSizes) {
    await appPage.setViewportSize(size);
    await dashboardButton.scrollIntoViewIfNeeded();
    const card = await boxOf(tools.matchAnalysis);
    const popover = await boxOf(tools.threats);
    expect(inside(popover, card), JSON.stringify({ popover, card })).toBe(true);
    expect(overlap(popover, await boxOf(dashboardButton))).toBe(false);
    await appPage.screenshot({
      path: artifactPath(`popover-threats-${size.width}.png`),
      animations: "disabled",
    });
  }
  // Nothing lies over the button: a press reaches it.
  await tools.openMatchupDashboard();
});

test("the update bar lies over no control, slot, card or message", async ({
  appPage,
  updateHost,
  artifactPath,
}) => {
  await updateHost.offer("1.0.69");
  await appPage.clock.install();
  await appPage.reload();
  const app = new App(appPage);
  await app.started();
  await appPage.clock.fastForward("00:16");
  const bar = appPage.getByRole("status").filter({ hasText: "is available!" });
  await expect(bar).toBeVisible();

  const plan = new DraftPlan(appPage);
  await plan.choose("Primary Pick", "Ahri");
  await plan.choose("Backup Pick", "Zed");
  // "Install Now" in a build that never installs: the bar's widest state, with its note.
  await bar.getByRole("button", { name: "Install Now" }).click();
  await expect(bar.getByRole("note")).toBeVisible({ timeout: 15_000 });

  const screens: [string, () => Promise<void>][] = [
    ["draft", async () => plan.slot("Backup Pick").scrollIntoViewIfNeeded()],
    ["picker", async () => plan.openPicker("Third Pick")],
  ];
  for (const [name, open] of screens) {
    await open();
    for (const size of kSizes) {
      await appPage.setViewportSize(size);
      const barBox = await boxOf(bar);
      const covered = (await reachable(appPage, bar)).filter(({ box }) => overlap(box, barBox));
      expect(covered, `${name} at ${size.width}`).toEqual([]);
      await appPage.screenshot({
        path: artifactPath(`update-bar-${name}-${size.width}.png`),
        animations: "disabled",
      });
    }
  }
  // The Backup Pick's clear button is reachable with the bar up.
  await plan.picker.close.click();
  await appPage.getByRole("button", { name: "Clear Backup Pick" }).click();
  await expect(plan.slot("Backup Pick")).toHaveAccessibleName("Backup Pick: empty");
});
