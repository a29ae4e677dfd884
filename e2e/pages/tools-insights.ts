import { expect, type Page } from "@playwright/test";

import { TitleBar } from "./title-bar";

// The Tools & Insights tab's cards: Smart Bans, Match Analysis with its top-threats popover, and
// Riot Profile & Leaderboard; and the matchup dashboard they open.
export class ToolsInsights {
  constructor(readonly page: Page) {}

  get smartBans() {
    return this.page.getByRole("region", { name: "Smart Bans" });
  }

  get matchAnalysis() {
    return this.page.getByRole("region", { name: "Match Analysis" });
  }

  get threats() {
    return this.matchAnalysis.getByRole("dialog", { name: "Top Threats" });
  }

  get profileLeaderboard() {
    return this.page.getByRole("region", { name: "Riot Profile & Leaderboard" });
  }

  get matchup() {
    return this.page.getByTestId("matchup-dashboard");
  }

  // The Riot ID and region the analyses ask about (the region is the leaderboard's drop-down).
  // The League client's profile is read first: it fills the Riot ID once, before the test's own.
  async useRiotId(name: string, tag: string, regionLabel: string) {
    await expect(new TitleBar(this.page).profile).toBeVisible({ timeout: 12_000 });
    await this.matchAnalysis
      .getByRole("textbox", { name: "Match analysis Riot ID name" })
      .fill(name);
    await this.matchAnalysis.getByRole("textbox", { name: "Match analysis Riot ID tag" }).fill(tag);
    await this.profileLeaderboard.getByRole("button", { name: "Leaderboard" }).click();
    const board = this.page.getByRole("dialog", { name: "Leaderboard" });
    await board.getByRole("button", { name: "Your leaderboard region" }).click();
    await this.page.getByRole("option", { name: regionLabel }).click();
    await board.getByRole("button", { name: "Close" }).click();
    await expect(board).toBeHidden();
  }

  async analyzeMatches() {
    await this.matchAnalysis.getByRole("button", { name: /📊 Analyze|✓ Analyzed/ }).click();
    await expect(this.threats.getByText("Champions you lose to most")).toBeVisible({
      timeout: 15_000,
    });
  }

  async openMatchupDashboard() {
    await this.matchAnalysis.getByRole("button", { name: "Open matchup dashboard" }).click();
    await expect(this.matchup).toBeVisible();
  }
}
