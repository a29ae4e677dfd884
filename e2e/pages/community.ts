import type { Locator, Page } from "@playwright/test";

// A Riot ID's name and tag fields: "Riot ID" on the Automation tab's ban list card, "Match
// analysis Riot ID" on Tools & Insights.
export class RiotIdFields {
  readonly name: Locator;
  readonly tag: Locator;

  constructor(page: Page, label: "Riot ID" | "Match analysis Riot ID") {
    this.name = page.getByRole("textbox", { name: `${label} name` });
    this.tag = page.getByRole("textbox", { name: `${label} tag` });
  }

  async fill(name: string, tag: string) {
    await this.name.fill(name);
    await this.tag.fill(tag);
  }
}

// The Automation tab's Personal Ban List card: the build button, its status and the threats.
export class PersonalBanList {
  readonly root: Locator;
  readonly status: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("region", { name: "Personal Ban List" });
    this.status = this.root.getByRole("status");
  }

  async build() {
    await this.root.getByRole("button", { name: "Build My Ban List" }).click();
  }

  // The threats in the card's order, 0 the first.
  threat(index: number): Locator {
    return this.root.getByTestId("threat-row").nth(index);
  }
}

// The leaderboard dialog: the player's region, the friend form and the ranked rows.
export class Leaderboard {
  readonly openButton: Locator;
  readonly root: Locator;
  readonly entries: Locator;
  readonly names: Locator;
  readonly tiers: Locator;
  readonly friendField: Locator;
  readonly addFriendButton: Locator;
  readonly error: Locator;
  readonly close: Locator;

  constructor(readonly page: Page) {
    // The Automation tab and Tools & Insights each have one; the first in the document is used.
    this.openButton = page.getByRole("button", { name: "Leaderboard" }).first();
    this.root = page.getByRole("dialog", { name: "Leaderboard" });
    this.entries = this.root.getByTestId("leaderboard-entry");
    this.names = this.entries.locator(".lb-name");
    this.tiers = this.entries.locator(".lb-tier-text");
    this.friendField = this.root.getByPlaceholder("Name#Tag");
    this.addFriendButton = this.root.getByRole("button", { name: "+ Add" });
    this.error = this.root.getByRole("alert");
    this.close = this.root.getByRole("button", { name: "Close" });
  }

  async chooseOwnRegion(label: string) {
    await this.chooseRegion("Your leaderboard region", label);
  }

  async chooseFriendRegion(label: string) {
    await this.chooseRegion("Friend region", label);
  }

  removeButton(entry: Locator, riotId: string): Locator {
    return entry.getByRole("button", { name: `Remove ${riotId}` });
  }

  // Where each row's rank column ends, in whole pixels.
  rankRightEdges(): Promise<number[]> {
    return this.entries
      .locator(".lb-tier")
      .evaluateAll((tiers) => tiers.map((t) => Math.round(t.getBoundingClientRect().right)));
  }

  private async chooseRegion(dropDown: string, label: string) {
    await this.page.getByRole("button", { name: dropDown }).click();
    await this.page.getByRole("option", { name: label }).click();
  }
}
