import type { Locator, Page } from "@playwright/test";

import { makeAccount, type Account as CloudAccount } from "../fixtures/accounts";
import { expect, test } from "../fixtures/cloud";
import { contrastOf } from "../fixtures/colours";
import { Account } from "../pages/account";
import { AdminPanel } from "../pages/admin-panel";
import { App } from "../pages/app";
import { Appearance, kThemes } from "../pages/appearance";
import { DraftPlan } from "../pages/draft-plan";

// Every theme as a player meets it: the screens whose colours once stayed those of the dark
// themes, at the window's smallest size and a large one. Each screen is saved for a look, and
// what can be measured is: text against what lies behind it, native controls in the theme's
// lightness, and the primary button's colours.
const kSizes = [
  { width: 1200, height: 780 },
  { width: 1600, height: 1000 },
];
// Readable at a glance: what the large-text and control guideline asks. The faults this guards
// against (a dark theme's text on a light surface, or the reverse) measure below 2.
const kReadable = 3;

let operator: CloudAccount;

test.beforeAll(async ({ cloud }) => {
  operator = await makeAccount(cloud, "Prism", { operator: true });
});

async function shoot(page: Page, artifactPath: (name: string) => string, name: string) {
  for (const size of kSizes) {
    await page.setViewportSize(size);
    await page.screenshot({
      path: artifactPath(`${name}-${size.width}.png`),
      animations: "disabled",
    });
  }
}

async function expectReadable(what: Locator, label: string, options = {}) {
  const found = await contrastOf(what, options);
  expect.soft(found, `${label}: a colour behind its text`).not.toBeNull();
  expect
    .soft(found?.ratio ?? 0, `${label}: ${JSON.stringify(found)}`)
    .toBeGreaterThanOrEqual(kReadable);
}

// Whether the theme is a light one: its card colour is.
function themeIsLight(page: Page): Promise<boolean> {
  return page.evaluate(() => {
    const probe = document.createElement("div");
    probe.style.background = "var(--bg-card)";
    document.body.append(probe);
    const [r, g, b] = (getComputedStyle(probe).backgroundColor.match(/\d+/g) ?? []).map(Number);
    probe.remove();
    return (0.299 * (r ?? 0) + 0.587 * (g ?? 0) + 0.114 * (b ?? 0)) / 255 > 0.5;
  });
}

// A light theme's surfaces and native controls are light, a dark theme's dark: an unchecked box
// is never a dark filled square on a light card, nor a panel a dark theme's left behind.
async function expectSurfaceMatchesTheme(page: Page, surface: Locator, label: string) {
  const light = await themeIsLight(page);
  const found = await contrastOf(surface);
  const [r, g, b] = (found?.background.match(/\d+/g) ?? []).map(Number);
  const lightness = (0.299 * (r ?? 0) + 0.587 * (g ?? 0) + 0.114 * (b ?? 0)) / 255;
  expect
    .soft(lightness > 0.5, `${label}: ${found?.background} in a ${light ? "light" : "dark"} theme`)
    .toBe(light);
}

async function expectControlsMatchTheme(page: Page, checkbox: Locator) {
  const light = await themeIsLight(page);
  await expect(checkbox).not.toBeChecked();
  expect
    .soft(await checkbox.evaluate((box) => getComputedStyle(box).colorScheme))
    .toBe(light ? "light" : "dark");
}

for (const theme of kThemes) {
  test(`${theme}: the picker, champion info, sign-in and operator screens are readable`, async ({
    appPage,
    artifactPath,
  }) => {
    test.setTimeout(90_000);
    await appPage.evaluate((key) => localStorage.setItem("theme", key), theme);
    await appPage.reload();
    await expect(appPage.locator("html")).toHaveAttribute("data-theme", theme);
    const app = new App(appPage);
    await app.workspace.expectConnected();

    // The draft plan with two picks and a ban, and the picker's slot badges on their cards.
    await shoot(appPage, artifactPath, `theme-${theme}-start`);
    const plan = new DraftPlan(appPage);
    await plan.choose("Primary Pick", "Ahri");
    await plan.choose("Backup Pick", "Zed");
    await plan.choose("Primary Ban", "Yasuo");
    await plan.choose("Backup Ban", "Vayne");
    await shoot(appPage, artifactPath, `theme-${theme}-draft`);
    const slot = appPage.locator(".db-slot").filter({ hasText: "Backup Pick" });
    await expectReadable(slot.locator(".db-slot-label"), "slot label");
    await expectReadable(slot.locator(".db-slot-value"), "slot value");

    await plan.openPicker("Third Pick");
    for (const badge of ["P1", "P2", "B1", "B2"]) {
      // The badges lie over the portraits: their own background carries their text.
      await expectReadable(plan.picker.root.locator(`[data-badge="${badge}"]`), `badge ${badge}`, {
        ownBackground: true,
      });
    }
    await shoot(appPage, artifactPath, `theme-${theme}-picker`);
    // Zed: the badge style backups and thirds share.
    await plan.picker.search.fill("zed");
    await shoot(appPage, artifactPath, `theme-${theme}-picker-backups`);
    await plan.picker.search.fill("");

    await plan.picker.grid.getByRole("button", { name: "Ahri details, abilities, notes" }).click();
    const info = appPage.getByRole("dialog", { name: "Ahri details" });
    await expect(info).toContainText("the Ahri of the stand-in");
    await shoot(appPage, artifactPath, `theme-${theme}-champion-info`);
    await expectReadable(info.getByRole("tab", { name: "Abilities" }), "info tab");
    await info.getByRole("button", { name: "Close" }).click();
    await plan.picker.close.click();

    // The sign-in dialog's password step, "Remember me" not ticked.
    const account = new Account(appPage);
    await account.openSignIn();
    await account.dialog.getByLabel("Your Email Address").fill(operator.email);
    await account.dialog.getByRole("button", { name: "Continue", exact: true }).click();
    const remember = account.dialog.getByRole("checkbox", { name: "Remember me" });
    await remember.setChecked(false);
    await shoot(appPage, artifactPath, `theme-${theme}-sign-in`);
    await expectControlsMatchTheme(appPage, remember);

    // Signed in, the account's own theme applies; the player picks this one again.
    await account.signIn(operator.email, operator.password, false);
    await account.expectSignedInAs(operator.username);
    await new Appearance(appPage).chooseTheme(theme);

    // The primary button: the theme's colours at rest and under the pointer.
    await app.workspace.openTab("Tools & Insights");
    const analyze = appPage.getByRole("button", { name: "Analyze Smart Bans" });
    await expectReadable(analyze, "primary button");
    await analyze.hover();
    await expectReadable(analyze, "primary button under the pointer");
    if (theme === "light-rift") {
      const colours = await analyze.evaluate((button) => {
        const style = getComputedStyle(button);
        const root = getComputedStyle(document.documentElement);
        const rgb = (name: string) => {
          const probe = document.createElement("i");
          probe.style.color = root.getPropertyValue(name);
          document.body.append(probe);
          const value = getComputedStyle(probe).color;
          probe.remove();
          return value;
        };
        return {
          image: style.backgroundImage,
          border: style.borderTopColor,
          blue: rgb("--blue-accent"),
          green: rgb("--green-accent"),
          gold: rgb("--gold"),
        };
      });
      // Blue to green, under the pointer too, with no gold edge.
      expect.soft(colours.image).toContain(colours.blue);
      expect.soft(colours.image).toContain(colours.green);
      expect.soft(colours.border).not.toBe(colours.gold);
    }
    await shoot(appPage, artifactPath, `theme-${theme}-tools`);
    await appPage.getByRole("button", { name: "Riot Profile", exact: true }).click();
    const matchup = appPage.getByTestId("matchup-dashboard");
    await expect(matchup).toBeVisible();
    await shoot(appPage, artifactPath, `theme-${theme}-matchup`);
    await matchup.getByRole("button", { name: "Close" }).click();
    await appPage.getByRole("switch", { name: "Auto-detect role" }).click();
    await expect(appPage.getByRole("combobox", { name: "Top Pick" })).toBeVisible();
    await appPage.getByRole("combobox", { name: "Top Pick" }).scrollIntoViewIfNeeded();
    await shoot(appPage, artifactPath, `theme-${theme}-role-auto-pick`);
    await app.workspace.openTab("Automation");
    await expect(appPage.getByRole("region", { name: "Automation Readiness" })).toBeVisible();
    await shoot(appPage, artifactPath, `theme-${theme}-automation`);

    await account.choose("Debug Log");
    const log = appPage.getByTestId("debug-log");
    await expect(log).toContainText("$ waiting for automation to start...");
    await expectReadable(log.getByText("$ waiting for automation to start..."), "empty log");
    await expectSurfaceMatchesTheme(appPage, log.getByRole("list"), "the log's box");
    await expectControlsMatchTheme(appPage, log.getByRole("checkbox", { name: "Clear on start" }));
    await shoot(appPage, artifactPath, `theme-${theme}-debug-log`);
    await log.getByRole("button", { name: "Close" }).click();

    const admin = new AdminPanel(appPage);
    await admin.open();
    await admin.tab("Devices");
    await expectControlsMatchTheme(
      appPage,
      admin.panel.getByRole("checkbox", { name: "Show old IDs" }),
    );
    await shoot(appPage, artifactPath, `theme-${theme}-admin-devices`);
  });
}
