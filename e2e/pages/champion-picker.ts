import { expect, type Locator, type Page } from "@playwright/test";

// The champion picker in the floating main area: search, class filters and the grid of cards.
export class ChampionPicker {
  readonly root: Locator;
  readonly search: Locator;
  readonly grid: Locator;

  constructor(page: Page) {
    this.root = page.getByTestId("champion-picker");
    this.search = this.root
      .getByRole("searchbox", { name: "Search champions" })
      .or(this.root.getByRole("textbox", { name: "Search champions" }));
    this.grid = this.root.getByRole("list", { name: "Champions" });
  }

  // A champion's card; its accessible name is the champion's, with a slot badge when chosen.
  card(name: string): Locator {
    return this.grid.getByRole("button", { name: new RegExp(`^${escape(name)}( \\(\\w\\d\\))?$`) });
  }

  portrait(name: string): Locator {
    return this.card(name).locator("img");
  }

  async choose(name: string) {
    await expect(this.root).toBeVisible();
    await this.search.fill(name);
    await this.card(name).click();
    // Choosing closes the picker.
    await expect(this.root).toBeHidden();
  }
}

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
