import { expect, type Page } from "@playwright/test";

import { listDocuments, patchDocument } from "../fixtures/cloud";
import { mailedCode, test } from "../fixtures/riot";
import { Account } from "../pages/account";
import { App } from "../pages/app";
import { Leaderboard, PersonalBanList, RiotIdFields } from "../pages/community";
import { DebugLog } from "../pages/companion";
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
async function useRiotId(page: Page, fields: RiotIdFields, name: string, tag: string) {
  await expect(new App(page).titleBar.profile).toBeVisible({ timeout: 12_000 });
  await fields.fill(name, tag);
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
  await useRiotId(appPage, new RiotIdFields(appPage, "Riot ID"), "Zephyrix", "NA1");
  // The player's region is the leaderboard's drop-down; the client's profile said EUW.
  const board = new Leaderboard(appPage);
  await board.openButton.click();
  await board.chooseOwnRegion("NA");
  await board.close.click();

  const card = new PersonalBanList(appPage);
  await card.build();
  await expect(card.status).toHaveText(/^Built your personal ban list from \d+ games\.$/, {
    timeout: 15_000,
  });
  await expect(card.root).toContainText(/Top threats from \d+ games - click to ban/);
  const first = card.threat(0);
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
  await useRiotId(appPage, new RiotIdFields(appPage, "Match analysis Riot ID"), "Zephyrix", "NA1");

  const board = new Leaderboard(appPage);
  await board.openButton.click();
  await board.chooseOwnRegion("NA");
  const entries = board.entries;
  await expect(entries).toHaveCount(1, { timeout: 10_000 });
  await expect(entries.first()).toContainText("Zephyrix#NA1YOU");
  await expect(board.root).toContainText("0 friends");

  const field = board.friendField;
  await field.fill("Lumière");
  await field.press("Enter");
  await expect(board.error).toHaveText("Use format: Name#Tag");

  for (const [friend, region] of [
    ["Lumière#EUW", "EUW"],
    ["Mossback#OCE", "OCE"],
    ["Faker Fan#KR1", "KR"],
  ] as const) {
    await board.chooseFriendRegion(region);
    await field.fill(friend);
    await board.addFriendButton.click();
    await expect(field).toHaveValue("", { timeout: 10_000 });
  }
  // Master, Gold II, Iron IV, then the unranked friend.
  await expect(board.names).toHaveText(
    ["Lumière#EUW", "Zephyrix#NA1YOU", "Mossback#OCE", "Faker Fan#KR1"],
    { timeout: 10_000 },
  );
  await expect(board.tiers).toHaveText(["Master", "Gold II", "Iron IV", "Unranked"]);
  await expect(board.tiers.nth(2)).toHaveCSS("color", "rgb(107, 114, 128)");
  // The rank column lines up in every row, the player's own (which has no remove button) too.
  expect(new Set(await board.rankRightEdges()).size).toBe(1);
  await expect(board.root).toContainText("3 friends");
  await appPage.screenshot({
    path: artifactPath("community-leaderboard.png"),
    animations: "disabled",
  });

  await board.removeButton(entries.nth(2), "Mossback#OCE").click();
  await expect(board.names).toHaveText(["Lumière#EUW", "Zephyrix#NA1YOU", "Faker Fan#KR1"]);
  await expect(board.root).toContainText("2 friends");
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
  const log = new DebugLog(appPage);
  await expect(log.root).toContainText("$ waiting for automation to start...");
  const [download] = await Promise.all([
    appPage.waitForEvent("download"),
    log.exportButton.click(),
  ]);
  expect(download.suggestedFilename()).toMatch(/^brisvane-debug-\d{13}\.txt$/);
  const path = await download.path();
  const { readFileSync } = await import("node:fs");
  expect(readFileSync(path, "utf8")).toBe("");
});
