import { expect, type Locator, type Page } from "@playwright/test";

import { ChampionPicker } from "./champion-picker";

export type SlotLabel =
  "Primary Pick" | "Backup Pick" | "Third Pick" | "Primary Ban" | "Backup Ban" | "Third Ban";

// The Draft Plan tab: game mode, profiles, the draft preview and the six slots that open the
// champion picker.
export class DraftPlan {
  readonly picker: ChampionPicker;
  readonly gameMode: Locator;
  readonly profileButton: Locator;
  readonly profileList: Locator;
  readonly newProfile: Locator;
  readonly binding: Locator;
  readonly bind: Locator;
  readonly clearBinding: Locator;
  readonly preview: Locator;

  constructor(readonly page: Page) {
    this.picker = new ChampionPicker(page);
    this.gameMode = page.getByRole("combobox", { name: "Game Mode" });
    this.profileButton = page.getByRole("button", { name: /^Draft profile: / });
    this.profileList = page.getByRole("list", { name: "Draft profiles" });
    this.newProfile = page.getByRole("button", { name: "+ New Profile" });
    // The queue binding card under the profile drop-down.
    this.binding = page.getByTestId("queue-binding");
    this.bind = this.binding.getByRole("button", { name: "Bind", exact: true });
    this.clearBinding = this.binding.getByRole("button", { name: "Clear", exact: true });
    this.preview = page.getByRole("region", { name: "Draft Preview" });
  }

  async chooseGameMode(label: string) {
    await this.gameMode.selectOption({ label });
    await expect(this.gameMode.locator("option:checked")).toHaveText(label);
  }

  async expectActiveProfile(name: string) {
    await expect(this.profileButton).toHaveAccessibleName(`Draft profile: ${name}`);
  }

  async activateProfile(name: string) {
    await this.profileButton.click();
    await this.profileList.getByRole("button", { name, exact: true }).click();
    await this.expectActiveProfile(name);
  }

  // "+ New Profile": the new one is appended and becomes the active one.
  async addProfile(expectedName: string) {
    await this.profileButton.click();
    await this.newProfile.click();
    await this.expectActiveProfile(expectedName);
    // The list stays open after adding; a press outside closes it.
    if (await this.profileList.isVisible()) await this.profileButton.click();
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
