import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installTransport } from "../../bridge";
import { TestTransport } from "../../bridge/test-transport";
import { createDetachedTransport } from "../../bridge/transport";
import { createMemoryBackend, storage, installStorageBackend } from "../../storage/local";
import { appStore } from "../../state/app";
import { draftStore } from "../../state/draft";
import { lcuStore } from "../../state/lcu";
import { setupStore } from "../../state/setup";
import { statusStore } from "../../state/status";
import { boot } from "./boot";

function reset() {
  for (const store of [appStore, lcuStore, statusStore, setupStore, draftStore] as const) {
    (store.setState as (s: unknown, replace: true) => void)(store.getInitialState(), true);
  }
}

describe("boot", () => {
  let native: TestTransport;
  let teardown: (() => void) | null = null;

  beforeEach(() => {
    vi.useFakeTimers();
    installStorageBackend(createMemoryBackend());
    reset();
    native = new TestTransport()
      .handle("shell", "window.is_maximized", () => true)
      .handle("command", "check_lcu", () => true);
    installTransport(native);
  });
  afterEach(() => {
    teardown?.();
    teardown = null;
    vi.useRealTimers();
  });
  afterAll(() => installTransport(createDetachedTransport()));

  const checks = () => native.names().filter((n) => n === "check_lcu").length;

  it("stores the version and the window state, and follows resizes", async () => {
    native.handle("shell", "app.version", () => "1.0.68");
    teardown = boot();
    await vi.advanceTimersByTimeAsync(0);
    expect(appStore.getState()).toMatchObject({
      appVersion: "1.0.68",
      bootReady: true,
      windowMaximized: true,
    });

    native.emit("window-resized", { maximized: false });
    expect(appStore.getState().windowMaximized).toBe(false);
  });

  it("with empty storage opens setup after 120 ms, which restarts the poll's 350 ms wait", async () => {
    native.handle("shell", "app.version", () => "1.0.68");
    teardown = boot();
    await vi.advanceTimersByTimeAsync(119);
    expect(setupStore.getState().setupOpen).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(setupStore.getState()).toMatchObject({ setupOpen: true, openedByItself: true });

    await vi.advanceTimersByTimeAsync(349);
    expect(checks()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks()).toBe(1);
    expect(lcuStore.getState()).toMatchObject({ lcuConnected: true, checked: true });
  });

  it("polls at 350 ms when setup is already done, and keeps setup closed", async () => {
    native.handle("shell", "app.version", () => "1.0.68");
    storage.setupComplete.set(null);
    teardown = boot();
    await vi.advanceTimersByTimeAsync(350);
    expect(checks()).toBe(1);
    expect(setupStore.getState().setupOpen).toBe(false);
  });

  it("withdraws the setup it opened once the client names an account that finished it", async () => {
    native
      .handle("shell", "app.version", () => "1.0.68")
      .handle("command", "get_riot_profile", () => ({ puuid: "p-done", game_name: "Quill" }));
    storage.setupComplete.set("p-done");
    teardown = boot();
    await vi.advanceTimersByTimeAsync(120);
    expect(setupStore.getState().setupOpen).toBe(true);
    await vi.advanceTimersByTimeAsync(350);
    expect(lcuStore.getState().riotProfile?.puuid).toBe("p-done");
    expect(setupStore.getState()).toMatchObject({ setupOpen: false, setupDone: true });
    expect(appStore.getState().riotName).toBe("Quill");
  });

  it("is ready without a version when the lookup fails", async () => {
    native.handle("shell", "app.version", () => {
      throw new Error("no shell");
    });
    teardown = boot();
    await vi.advanceTimersByTimeAsync(0);
    expect(appStore.getState()).toMatchObject({ appVersion: "", bootReady: true });
  });

  it("does not open setup before the version lookup has finished", async () => {
    let answerVersion: (v: string) => void = () => {};
    native.handle("shell", "app.version", () => new Promise<string>((r) => (answerVersion = r)));
    teardown = boot();
    await vi.advanceTimersByTimeAsync(1000);
    expect(setupStore.getState().setupOpen).toBe(false);
    answerVersion("1.0.68");
    await vi.advanceTimersByTimeAsync(120);
    expect(setupStore.getState().setupOpen).toBe(true);
  });

  it("drops the version answer and the events that arrive after teardown", async () => {
    let answerVersion: (v: string) => void = () => {};
    native.handle("shell", "app.version", () => new Promise<string>((r) => (answerVersion = r)));
    const stop = boot();
    native.emit("auto-status", { running: true, message: "Searching...", phase: "lobby" });
    native.emit("window-resized", { maximized: false });
    stop();
    answerVersion("1.0.68");
    native.emit("auto-status", { running: false, message: "Stopped.", phase: "idle" });
    native.emit("window-resized", { maximized: true });
    await vi.advanceTimersByTimeAsync(5000);

    expect(appStore.getState()).toMatchObject({
      appVersion: "",
      bootReady: false,
      windowMaximized: false,
    });
    expect(statusStore.getState().entries.map((e) => e.message)).toEqual(["Searching..."]);
    expect(native.names()).not.toContain("check_lcu");
  });

  describe("uninstall-entry clean-up", () => {
    const cleanups = () =>
      native.requests.filter((r) => r.name === "cleanup_duplicate_uninstall_entries");
    beforeEach(() => {
      native
        .handle("shell", "app.version", () => "1.0.68")
        .handle("command", "cleanup_duplicate_uninstall_entries", () => null);
    });

    it("runs 12 s after boot, once, and marks the version done", async () => {
      storage.setupComplete.set(null);
      teardown = boot();
      await vi.advanceTimersByTimeAsync(11_999);
      expect(cleanups()).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(cleanups().map((r) => r.args)).toEqual([{ currentVersion: "1.0.68" }]);
      expect(storage.uninstallCleanupDone.get("1.0.68")).toBe(true);
      await vi.advanceTimersByTimeAsync(60_000);
      expect(cleanups()).toHaveLength(1);
    });

    it("waits while setup is open and starts its 12 s again once it closes", async () => {
      teardown = boot(); // empty storage: setup opens by itself at 120 ms
      await vi.advanceTimersByTimeAsync(60_000);
      expect(setupStore.getState().setupOpen).toBe(true);
      expect(cleanups()).toEqual([]);
      setupStore.getState().close();
      await vi.advanceTimersByTimeAsync(11_999);
      expect(cleanups()).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(cleanups()).toHaveLength(1);
    });

    it("does nothing for a version already cleaned up", async () => {
      storage.setupComplete.set(null);
      storage.uninstallCleanupDone.set("1.0.68");
      teardown = boot();
      await vi.advanceTimersByTimeAsync(60_000);
      expect(cleanups()).toEqual([]);
    });
  });
});
