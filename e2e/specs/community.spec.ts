import { expect, type Page } from "@playwright/test";

import { listDocuments, patchDocument } from "../fixtures/cloud";
import { mailedCode, test } from "../fixtures/riot";
import { Account } from "../pages/account";
import { App } from "../pages/app";
import { DraftPlan } from "../pages/draft-plan";

// A signed-in player's community screens against the Riot stand-in's demo players: each test
// goes on with the account the first one made.
test.describe.configure({ mode: "serial" });

const email = `community-${Date.now()}@example.com`;
const password = "rift-walker-7";
const username = `lb_${Date.now() % 100000}`;

async function signIn(page: Page): Promise<Account> {
  const account = new Account(page);
  await account.openSignIn();
  await account.signIn(email, password, false);
  await account.expectSignedInAs(username);
  return account;
}

// The League client's profile is read first: it fills the Riot ID once, before the test's own.
async function useRiotId(page: Page, name: string, tag: string, label: string) {
  await expect(new App(page).titleBar.profile).toBeVisible({ timeout: 12_000 });
  await page.getByRole("textbox", { name: `${label} name` }).fill(name);
  await page.getByRole("textbox", { name: `${label} tag` }).fill(tag);
}

async function chooseRegion(page: Page, dropDown: string, label: string) {
  await page.getByRole("button", { name: dropDown }).click();
  await page.getByRole("option", { name: label }).click();
}

test("a new player builds a personal ban list and accepts a threat into the ban slot", async ({
  appPage,
  cloud,
}) => {
  // Registration, the mailed code and the first ban list each wait on the cloud stand-ins.
  test.setTimeout(90_000);
  const account = new Account(appPage);
  await account.openSignIn();
  await account.register(email, password);
  // Registration is a round trip to the account and document stores: seconds on a loaded machine.
  await expect(account.dialog).toHaveAttribute("data-step", "password", { timeout: 15_000 });
  await account.signIn(email, password, false);
  await expect(account.verifyScreen).toBeVisible({ timeout: 15_000 });
  await expect(account.verifyScreen).toContainText(`We sent a six-digit code to ${email}.`);
  let code = "";
  await expect
    .poll(async () => (code = await mailedCode(cloud, email).catch(() => "")), { timeout: 10_000 })
    .not.toBe("");
  await account.verifyScreen.getByLabel("Verification code").fill(code);
  await account.verifyScreen.getByRole("button", { name: "Verify email" }).click();
  await expect(account.usernameScreen).toBeVisible({ timeout: 10_000 });
  await account.usernameScreen.getByLabel("Username").fill(username);
  await account.usernameScreen.getByRole("button", { name: "Continue →" }).click();
  await account.expectSignedInAs(username);

  const app = new App(appPage);
  const plan = new DraftPlan(appPage);
  await plan.choose("Primary Pick", "Ahri");
  await app.workspace.openTab("Automation");
  await useRiotId(appPage, "Zephyrix", "NA1", "Riot ID");
  // The player's region is the leaderboard's drop-down; the client's profile said EUW.
  await appPage.getByRole("button", { name: "Leaderboard" }).click();
  await chooseRegion(appPage, "Your leaderboard region", "NA");
  await appPage
    .getByRole("dialog", { name: "Leaderboard" })
    .getByRole("button", { name: "Close" })
    .click();

  const card = appPage.getByRole("region", { name: "Personal Ban List" });
  await card.getByRole("button", { name: "Build My Ban List" }).click();
  await expect(card.getByRole("status")).toHaveText(
    /^Built your personal ban list from \d+ games\.$/,
    {
      timeout: 15_000,
    },
  );
  await expect(card).toContainText(/Top threats from \d+ games - click to ban/);
  const first = card.getByTestId("threat-row").first();
  await expect(first).toContainText("Zed");
  await expect(first).toContainText("2/2 losses - emerging");
  await first.click();
  await app.workspace.openTab("Draft Plan");
  await expect(plan.slot("Primary Ban")).toHaveAccessibleName("Primary Ban: Zed");
});

test("the leaderboard lists the player and friends by rank; friends are added and removed", async ({
  appPage,
  artifactPath,
}) => {
  await signIn(appPage);
  const app = new App(appPage);
  await app.workspace.openTab("Tools & Insights");
  await useRiotId(appPage, "Zephyrix", "NA1", "Match analysis Riot ID");

  await appPage.getByRole("button", { name: "Leaderboard" }).first().click();
  const board = appPage.getByRole("dialog", { name: "Leaderboard" });
  await chooseRegion(appPage, "Your leaderboard region", "NA");
  const entries = board.getByTestId("leaderboard-entry");
  await expect(entries).toHaveCount(1, { timeout: 10_000 });
  await expect(entries.first()).toContainText("Zephyrix#NA1YOU");
  await expect(board).toContainText("0 friends");

  const field = board.getByPlaceholder("Name#Tag");
  await field.fill("Lumière");
  await field.press("Enter");
  await expect(board.getByRole("alert")).toHaveText("Use format: Name#Tag");

  for (const [friend, region] of [
    ["Lumière#EUW", "EUW"],
    ["Mossback#OCE", "OCE"],
    ["Faker Fan#KR1", "KR"],
  ] as const) {
    await chooseRegion(appPage, "Friend region", region);
    await field.fill(friend);
    await board.getByRole("button", { name: "+ Add" }).click();
    await expect(field).toHaveValue("", { timeout: 10_000 });
  }
  // Master, Gold II, Iron IV, then the unranked friend.
  await expect(entries.locator(".lb-name")).toHaveText(
    ["Lumière#EUW", "Zephyrix#NA1YOU", "Mossback#OCE", "Faker Fan#KR1"],
    { timeout: 10_000 },
  );
  await expect(entries.locator(".lb-tier-text")).toHaveText([
    "Master",
    "Gold II",
    "Iron IV",
    "Unranked",
  ]);
  await expect(entries.nth(2).locator(".lb-tier-text")).toHaveCSS("color", "rgb(107, 114, 128)");
  // The rank column lines up in every row, the player's own (which has no remove button) too.
  const rankEdges = await entries
    .locator(".lb-tier")
    .evaluateAll((tiers) => tiers.map((t) => Math.round(t.getBoundingClientRect().right)));
  expect(new Set(rankEdges).size).toBe(1);
  await expect(board).toContainText("3 friends");
  await appPage.screenshot({
    path: artifactPath("community-leaderboard.png"),
    animations: "disabled",
  });

  await entries.nth(2).getByRole("button", { name: "Remove Mossback#OCE" }).click();
  await expect(entries.locator(".lb-name")).toHaveText([
    "Lumière#EUW",
    "Zephyrix#NA1YOU",
    "Faker Fan#KR1",
  ]);
  await expect(board).toContainText("2 friends");
});

test("an administrator exports the empty Debug Log as an empty text file", async ({
  appPage,
  cloud,
}) => {
  const users = await listDocuments(cloud, "users");
  const record = users.find((u) => u.fields["username"]?.["stringValue"] === username);
  if (!record) throw new Error(`no user record for ${username}`);
  await patchDocument(cloud, record.name.split("/documents/")[1] as string, {
    is_admin: { booleanValue: true },
  });
  const account = await signIn(appPage);
  await account.choose("Debug Log");
  const log = appPage.getByTestId("debug-log");
  await expect(log).toContainText("$ waiting for automation to start...");
  const [download] = await Promise.all([
    appPage.waitForEvent("download"),
    log.getByRole("button", { name: "💾 Export" }).click(),
  ]);
  expect(download.suggestedFilename()).toMatch(/^brisvane-debug-\d{13}\.txt$/);
  const path = await download.path();
  const { readFileSync } = await import("node:fs");
  expect(readFileSync(path, "utf8")).toBe("");
});
