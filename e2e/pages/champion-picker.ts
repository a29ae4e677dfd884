import { expect, type Locator, type Page } from "@playwright/test";

// The champion picker in the floating main area: search, class filters and the grid of cards.
export class ChampionPicker {
  readonly root: Locator;
  readonly search: Locator;
  readonly grid: Locator;
  readonly banner: Locator;
  readonly close: Locator;
  readonly clearSearch: Locator;
  readonly space: Locator;

  constructor(readonly page: Page) {
    this.root = page.getByTestId("champion-picker");
    this.search = this.root
      .getByRole("searchbox", { name: "Search champions" })
      .or(this.root.getByRole("textbox", { name: "Search champions" }));
    this.grid = this.root.getByRole("list", { name: "Champions" });
    this.banner = this.root.getByText(/ - Click a champion$/);
    this.close = this.root.getByRole("button", { name: "Close champion picker" });
    this.clearSearch = this.root.getByRole("button", { name: "Clear search" });
    // The empty panel around the grid.
    this.space = page.getByTestId("champion-picker-space");
  }

  classButton(label: string): Locator {
    return this.root.getByRole("group", { name: "Champion classes" }).getByRole("button", {
      name: label,
    });
  }

  sortButton(label: "A–Z" | "Role"): Locator {
    return this.root.getByRole("group", { name: "Sort" }).getByRole("button", { name: label });
  }

  // The champions the grid shows, in its order (hidden cards stay mounted but are not listed).
  shown(): Promise<string[]> {
    return this.grid
      .getByRole("listitem")
      .locator(".cp-card")
      .evaluateAll((cards) =>
        cards.map((c) => (c.getAttribute("aria-label") ?? "").replace(/ \(\w\d\)$/, "")),
      );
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
