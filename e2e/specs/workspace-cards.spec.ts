import { makeAccount } from "../fixtures/accounts";
import { expect, test } from "../fixtures/cloud";
import { Account } from "../pages/account";
import { App } from "../pages/app";

// Each workspace tab lists its cards in their fixed order, top to bottom and row by row.

test("the Automation and Tools & Insights tabs show their cards in order", async ({
  appPage,
  cloud,
}) => {
  const app = new App(appPage);
  await app.workspace.openTab("Tools & Insights");
  await expect
    .poll(() => app.workspace.cardTitles())
    .toEqual([
      "Riot Profile",
      "Match Analysis",
      "Role Auto-Pick",
      "Smart Bans",
      "Riot Profile & Leaderboard",
    ]);

  // The personal ban list is for signed-in players, above the automation's own cards.
  await new Account(appPage).signInAs(await makeAccount(cloud, "Harbor"));
  await app.workspace.openTab("Automation");
  await expect.poll(async () => (await app.workspace.cardTitles())[0]).toBe("Personal Ban List");
});
