import type { Locator, Page } from "@playwright/test";

// The bar that offers a newer version, with its install button and the note of what came of it.
export class UpdateBar {
  readonly root: Locator;
  readonly install: Locator;
  readonly note: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("status").filter({ hasText: "is available!" });
    this.install = this.root.getByRole("button", { name: "Install Now" });
    this.note = this.root.getByRole("note");
  }
}

// The updater's part of the settings panel (the panel is the account's: Account.settings).
export class UpdateSettings {
  readonly check: Locator;
  readonly upToDate: Locator;
  readonly latest: Locator;

  constructor(readonly panel: Locator) {
    this.check = panel.getByRole("button", { name: "🔄 Check for Updates" });
    this.upToDate = panel.getByRole("button", { name: "✓ Up to date" });
    this.latest = panel.getByText("You're on the latest version.");
  }

  install(version: string): Locator {
    return this.panel.getByRole("button", { name: `⬆ Install v${version}` });
  }

  ready(version: string): Locator {
    return this.panel.getByText(`v${version} is ready to install.`);
  }

  changesHeading(version: string): Locator {
    return this.panel.getByText(`What changed in v${version}`);
  }

  text(text: string): Locator {
    return this.panel.getByText(text);
  }
}

// The operators' announcement as a player sees it.
export class Announcement {
  readonly root: Locator;
  readonly heading: Locator;
  readonly text: Locator;
  // Markup in the message, which is shown as text and never as markup.
  readonly bold: Locator;
  readonly ok: Locator;

  constructor(page: Page) {
    this.root = page.getByRole("dialog", { name: "Announcement" });
    this.heading = this.root.getByText("ANNOUNCEMENT");
    this.text = this.root.locator(".announcement-text");
    this.bold = this.text.locator("b");
    this.ok = this.root.getByRole("button", { name: "OK" });
  }
}

// The minimum-version lock: one layer, first an offer with reminders, then the lock without any.
export class ForcedUpdate {
  readonly layer: Locator;
  readonly offer: Locator;
  readonly locked: Locator;
  readonly lockedReminders: Locator;

  constructor(page: Page) {
    this.layer = page.locator('[data-overlay="forced-update"]');
    this.offer = this.layer.getByRole("dialog", { name: "Critical Update Available" });
    this.locked = this.layer.getByRole("dialog", { name: "Update Required to Continue" });
    this.lockedReminders = this.locked.getByRole("button", { name: /Remind me/ });
  }

  updateNow(version: string): Locator {
    return this.offer.getByRole("button", { name: `⬆ Update Now to v${version}` });
  }

  // "3 reminders", "1 reminder": the count the button says is left.
  remindLater(left: string): Locator {
    return this.offer.getByRole("button", { name: `Remind me in 30 min (${left} left)` });
  }
}
