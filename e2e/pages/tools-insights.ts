import { expect, type Locator, type Page } from "@playwright/test";

// The Tools & Insights tab's cards: Smart Bans, Match Analysis with its top-threats popover, and
// Riot Profile & Leaderboard; and the matchup dashboard they open.
export class ToolsInsights {
  readonly smartBans: Locator;
  readonly matchAnalysis: Locator;
  readonly threats: Locator;
  readonly profileLeaderboard: Locator;
  readonly matchup: Locator;

  constructor(readonly page: Page) {
    this.smartBans = page.getByRole("region", { name: "Smart Bans" });
    this.matchAnalysis = page.getByRole("region", { name: "Match Analysis" });
    this.threats = this.matchAnalysis.getByRole("dialog", { name: "Top Threats" });
    this.profileLeaderboard = page.getByRole("region", { name: "Riot Profile & Leaderboard" });
    this.matchup = page.getByTestId("matchup-dashboard");
  }

  // The Riot ID and region the analyses ask about (the region is the leaderboard's drop-down).
  async useRiotId(name: string, tag: string, regionLabel: string) {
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
