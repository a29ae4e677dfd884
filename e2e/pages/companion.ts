import { expect, type Locator, type Page } from "@playwright/test";

import type { ChampionPicker } from "./champion-picker";

// The dodge timer bar above every tab: automatic detection, a detected queue penalty, or a timer
// the player added by hand.
export class DodgeTimerBar {
  readonly root: Locator;
  readonly remaining: Locator;
  readonly progress: Locator;
  readonly dismiss: Locator;
  readonly clear: Locator;

  constructor(page: Page) {
    this.root = page.getByTestId("dodge-timer");
    this.remaining = page.getByTestId("dodge-remaining");
    this.progress = this.root.getByRole("progressbar");
    this.dismiss = this.root.getByRole("button", { name: "Dismiss" });
    this.clear = this.root.getByRole("button", { name: "Clear timer" });
  }

  async addManual(kind: "Short timer" | "Long timer") {
    await this.root.getByRole("button", { name: "Add a timer manually" }).click();
    await this.root.getByRole("button", { name: new RegExp(`^${kind}`) }).click();
  }
}

// The Draft Plan's chips of bans suggested against the primary pick.
export class SuggestedBans {
  readonly root: Locator;

  constructor(page: Page) {
    this.root = page.getByTestId("suggested-bans");
  }

  chip(champion: string): Locator {
    return this.root.getByRole("button", { name: `Ban ${champion}` });
  }
}

// A champion's info popup, opened from its picker card: abilities, tips and the way to its notes.
export class ChampionInfo {
  readonly root: Locator;
  readonly abilities: Locator;
  readonly openNotes: Locator;

  constructor(
    page: Page,
    readonly champion: string,
  ) {
    this.root = page.getByRole("dialog", { name: `${champion} details` });
    this.abilities = this.root.locator(".champ-info-abilities li");
    this.openNotes = this.root.getByRole("button", { name: "📝 Notes" });
  }

  async openFrom(picker: ChampionPicker) {
    await picker.search.fill(this.champion);
    await picker.grid
      .getByRole("button", { name: `${this.champion} details, abilities, notes` })
      .click();
    await expect(this.root).toBeVisible();
  }

  tab(name: "Abilities" | "Tips"): Locator {
    return this.root.getByRole("tab", { name });
  }
}

// The notes editor of one champion.
export class ChampionNotes {
  readonly root: Locator;
  readonly text: Locator;
  readonly importTips: Locator;
  readonly save: Locator;
  readonly saved: Locator;

  constructor(page: Page, champion: string) {
    this.root = page.getByRole("dialog", { name: `Notes — ${champion}` });
    this.text = this.root.getByRole("textbox", { name: `Notes for ${champion}` });
    this.importTips = this.root.getByRole("button", { name: "⬇ Import Tips" });
    this.save = this.root.getByRole("button", { name: "Save Note" });
    this.saved = this.root.getByRole("button", { name: "✓ Saved!" });
  }
}

// The menu the title bar's Riot profile button opens.
export class RiotProfileMenu {
  readonly root: Locator;
  readonly useForAnalysis: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("menu", { name: "Riot profile" });
    this.useForAnalysis = this.root.getByRole("menuitem", { name: "Use for match analysis" });
  }
}

// The Tools & Insights tab: the Riot profile card and the analyses, which ask a guest to sign in.
export class ToolsAndInsights {
  readonly profileCard: Locator;
  readonly smartBansSignIn: Locator;
  readonly analyzeSignIn: Locator;

  constructor(page: Page) {
    this.profileCard = page.getByRole("region", { name: "Riot Profile", exact: true });
    this.smartBansSignIn = page.getByRole("button", { name: "Sign in for Smart Bans" });
    this.analyzeSignIn = page.getByRole("button", { name: "Sign in to Analyze" });
  }
}

// The operators' Debug Log: the automation's lines and their export.
export class DebugLog {
  readonly root: Locator;
  readonly exportButton: Locator;

  constructor(page: Page) {
    this.root = page.getByTestId("debug-log");
    this.exportButton = this.root.getByRole("button", { name: "💾 Export" });
  }
}
