// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import type { KeyValueBackend } from "../../storage/local";
import { App } from "./App";
import { freshPage, testServices } from "../../testing/page";
import { preloadViews } from "./views";

// The frame's later screens load on first showing; loaded up front, they render at once.
beforeAll(() => preloadViews());

// What a previous run left in local storage reaches the screen through boot, whatever the
// stores held when their modules were loaded.
let stored: KeyValueBackend;

beforeEach(() => {
  vi.useFakeTimers();
  const page = freshPage();
  stored = page.stored;
  page.native.handle("shell", "app.version", () => "1.0.68");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});
afterAll(() => installTransport(createDetachedTransport()));

function bootPage() {
  const { services } = testServices({ fetch: () => Promise.reject(new Error("offline")) });
  render(<App services={services} />);
  return act(() => vi.advanceTimersByTimeAsync(500));
}

const tab = (name: RegExp) => fireEvent.click(screen.getByRole("tab", { name }));

describe("stored state at boot", () => {
  it("shows the queue binding, role plans, role auto-pick and champion order", async () => {
    stored.setItem("setup_complete_guest", "true");
    stored.setItem("queue_profile_map", JSON.stringify({ "420": "default" }));
    stored.setItem("role_profiles", JSON.stringify({ bottom: { pick: "Jinx", ban: "Draven" } }));
    stored.setItem("role_auto_pick", "true");
    stored.setItem("champ_order", JSON.stringify(["Zed", "Ahri"]));
    await bootPage();

    expect(screen.getByText("Auto-loads Default")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /^Primary Pick:/ }));
    const cards = within(screen.getByRole("list", { name: "Champions" }))
      .getAllByRole("button")
      .filter((b) => b.classList.contains("cp-card")); // not the cards' info controls
    expect(cards.slice(0, 2).map((c) => c.getAttribute("aria-label"))).toEqual(["Zed", "Ahri"]);

    tab(/Tools/);
    expect(
      screen.getByRole("switch", { name: "Auto-detect role" }).getAttribute("aria-checked"),
    ).toBe("true");
    expect((screen.getByRole("combobox", { name: "ADC Pick" }) as HTMLInputElement).value).toBe(
      "Jinx",
    );
    expect((screen.getByRole("combobox", { name: "ADC Ban" }) as HTMLInputElement).value).toBe(
      "Draven",
    );
  });

  it.each([
    ["a guest who finished setup meets no setup and no reminder", "true", false],
    ["a guest who did not meets setup by itself", null, true],
  ])("%s", async (_name, flag, setupShown) => {
    if (flag) stored.setItem("setup_complete_guest", flag);
    await bootPage();
    expect(screen.queryByRole("dialog", { name: "Prepare Brisvane" }) !== null).toBe(setupShown);
    if (setupShown) return;
    tab(/Automation/);
    expect(screen.queryByRole("button", { name: "Continue first-run setup" })).toBeNull();
  });
});
