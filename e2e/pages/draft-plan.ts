import { expect, type Locator, type Page } from "@playwright/test";

import { ChampionPicker } from "./champion-picker";

export type SlotLabel =
  "Primary Pick" | "Backup Pick" | "Third Pick" | "Primary Ban" | "Backup Ban" | "Third Ban";

// The Draft Plan tab: game mode, profiles, the draft preview and the six slots that open the
// champion picker.
export class DraftPlan {
  readonly picker: ChampionPicker;

  constructor(readonly page: Page) {
    this.picker = new ChampionPicker(page);
  }

  // A slot's button: named "<label>: <champion>" or "<label>: empty".
  slot(label: SlotLabel): Locator {
    return this.page.getByRole("button", { name: new RegExp(`^${label}: `) });
  }

  async openPicker(label: SlotLabel) {
    await this.slot(label).click();
    await expect(this.picker.root).toBeVisible();
  }

  async choose(label: SlotLabel, champion: string) {
    await this.openPicker(label);
    await this.picker.choose(champion);
    await expect(this.slot(label)).toHaveAccessibleName(`${label}: ${champion}`);
  }
}
