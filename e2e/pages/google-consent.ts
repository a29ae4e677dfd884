import type { Locator, Page } from "@playwright/test";

// The companion stand-in's page in the place of Google's account choice and consent.
export class GoogleConsent {
  readonly email: Locator;
  readonly approveButton: Locator;
  readonly cancelButton: Locator;

  constructor(readonly page: Page) {
    this.email = page.getByLabel("Email");
    this.approveButton = page.getByRole("button", { name: "Continue" });
    this.cancelButton = page.getByRole("button", { name: "Cancel" });
  }

  async approveAs(email: string) {
    await this.email.fill(email);
    await this.approveButton.click();
  }
}
