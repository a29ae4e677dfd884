// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { render } from "../testing/render";
import { installTransport } from "../bridge";
import type { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { automationStore } from "../state/automation";
import { freshPage } from "../testing/page";
import { storage, type KeyValueBackend } from "../storage/local";
import { kGuestSession, sessionStore } from "../state/session";
import { preferencesStore } from "../state/settings";
import { startPersistence } from "../shell/app/persist";
import { SettingsPanel } from "./SettingsPanel";
import { kStartOnBootQueryDelayMs, startOnBootMemory } from "./start-on-boot";

let native: TestTransport;
let stored: KeyValueBackend;
let stopPersistence: () => void;
beforeEach(() => {
  ({ native, stored } = freshPage());
  stopPersistence = startPersistence();
  startOnBootMemory.answer = null;
  startOnBootMemory.asked = false;
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  stopPersistence();
  vi.useRealTimers();
});
afterAll(() => installTransport(createDetachedTransport()));

const toggle = (name: string) => screen.getByRole("switch", { name });
const press = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

describe("the settings panel", () => {
  it("asks the system about start-up once per page load, 2.5 s after a panel opened", async () => {
    native.handle("command", "get_start_on_boot", () => true);
    const first = render(<SettingsPanel onClose={() => {}} />);
    await act(() => vi.advanceTimersByTimeAsync(kStartOnBootQueryDelayMs - 100));
    first.unmount(); // closed too early: no question
    expect(native.names()).not.toContain("get_start_on_boot");

    render(<SettingsPanel onClose={() => {}} />);
    await act(() => vi.advanceTimersByTimeAsync(kStartOnBootQueryDelayMs));
    expect(toggle("Run Brisvane on startup").getAttribute("aria-checked")).toBe("true");
    expect(storage.startOnBoot.get()).toBe(true);
    cleanup();

    render(<SettingsPanel onClose={() => {}} />);
    expect(toggle("Run Brisvane on startup").getAttribute("aria-checked")).toBe("true");
    await act(() => vi.advanceTimersByTimeAsync(kStartOnBootQueryDelayMs * 2));
    expect(native.names().filter((n) => n === "get_start_on_boot")).toHaveLength(1);
  });

  it("turns the start-up toggle back and says why when the change fails", async () => {
    native.handle("command", "set_start_on_boot", () => {
      throw new Error("registry write refused");
    });
    render(<SettingsPanel onClose={() => {}} />);
    fireEvent.click(toggle("Run Brisvane on startup"));
    await settle();
    expect(toggle("Run Brisvane on startup").getAttribute("aria-checked")).toBe("false");
    expect(screen.getByRole("alert").textContent).toBe(
      "Could not update startup setting: registry write refused",
    );
    expect(storage.startOnBoot.get()).toBe(false);
  });

  it("stores the tray choice as soon as it opens and on every press", () => {
    render(<SettingsPanel onClose={() => {}} />);
    expect(stored.getItem("minimize_to_tray")).toBe("true");
    fireEvent.click(toggle("Minimize to system tray"));
    expect(stored.getItem("minimize_to_tray")).toBe("false");
  });

  it("hides the sound tests while the toggle is off, before saving", () => {
    render(<SettingsPanel onClose={() => {}} />);
    expect(screen.getByRole("button", { name: "Test Lock" })).toBeTruthy();
    fireEvent.click(toggle("Sound effects"));
    expect(screen.queryByRole("button", { name: "Test Lock" })).toBeNull();
    expect(automationStore.getState().options.soundEffects).toBe(true);
  });

  it("keeps the lock delay within 0–20 and hands the edits over only with Save Settings", async () => {
    render(<SettingsPanel onClose={() => {}} />);
    const value = () => screen.getByTestId("lock-delay-value").textContent;
    expect(
      (screen.getByRole("button", { name: "Shorter lock delay" }) as HTMLButtonElement).disabled,
    ).toBe(true);
    for (let i = 0; i < 25; i++) press("Longer lock delay");
    expect(value()).toBe("20s");
    fireEvent.click(toggle("Improve smart bans"));
    expect(automationStore.getState().options.autoLockDelay).toBe(0);
    press("Save Settings");
    expect(automationStore.getState().options.autoLockDelay).toBe(20);
    expect(preferencesStore.getState().contributeAnalytics).toBe(false);
    expect(storage.contributeAnalytics.get()).toBe(false);
    expect(screen.getByText("✓ Saved")).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.queryByText("✓ Saved")).toBeNull();
  });

  it("says why Open download page is unavailable where the build names none", () => {
    render(<SettingsPanel onClose={() => {}} />);
    const open = screen.getByRole("button", { name: "Open download page" }) as HTMLButtonElement;
    expect(open.disabled).toBe(true);
    expect(open.getAttribute("aria-describedby")).not.toBeNull();
    expect(document.getElementById(open.getAttribute("aria-describedby")!)?.textContent).toBe(
      "This build has no download page set.",
    );
  });

  it("opens each section at its top", () => {
    render(<SettingsPanel onClose={() => {}} />);
    const content = screen.getByTestId("settings-panel").querySelector(".st-content")!;
    content.scrollTop = 240;
    fireEvent.click(screen.getByRole("button", { name: "Appearance" }));
    expect(content.scrollTop).toBe(0);
  });

  it("offers the Account tab only to a signed-in user", () => {
    const { rerender } = render(<SettingsPanel onClose={() => {}} />);
    expect(screen.queryByRole("button", { name: "Account" })).toBeNull();
    act(() => sessionStore.setState({ session: { ...kGuestSession, uid: "u1" } }));
    rerender(<SettingsPanel onClose={() => {}} />);
    press("Account");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Account");
  });

  it("applies a theme at once and makes it the application's only with Save Settings", () => {
    render(<SettingsPanel onClose={() => {}} />);
    press("Appearance");
    press("Void Purple");
    expect(document.documentElement.getAttribute("data-theme")).toBe("void-purple");
    expect(storage.theme.get()).toBe("void-purple");
    expect(preferencesStore.getState().themeKey).toBe("dark-gold");
    press("Save Settings");
    expect(preferencesStore.getState().themeKey).toBe("void-purple");
  });
});
