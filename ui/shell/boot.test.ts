import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useTransport } from "../bridge";
import { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { appStore } from "../state/app";
import { lcuStore } from "../state/lcu";
import { statusStore } from "../state/status";
import { boot } from "./boot";

function reset() {
  for (const store of [appStore, lcuStore, statusStore] as const) {
    (store.setState as (s: unknown, replace: true) => void)(store.getInitialState(), true);
  }
}

describe("boot", () => {
  let native: TestTransport;

  beforeEach(() => {
    vi.useFakeTimers();
    reset();
    native = new TestTransport()
      .handle("shell", "window.is_maximized", () => true)
      .handle("command", "check_lcu", () => true);
    useTransport(native);
  });
  afterEach(() => vi.useRealTimers());
  afterAll(() => useTransport(createDetachedTransport()));

  it("stores the version, the window state and the first poll answer", async () => {
    native.handle("shell", "app.version", () => "1.0.68");
    const teardown = boot();
    await vi.advanceTimersByTimeAsync(0);
    expect(appStore.getState()).toMatchObject({
      appVersion: "1.0.68",
      bootReady: true,
      windowMaximized: true,
    });
    expect(native.names()).not.toContain("check_lcu");

    await vi.advanceTimersByTimeAsync(350);
    expect(lcuStore.getState()).toMatchObject({ lcuConnected: true, checked: true });
    teardown();
  });

  it("is ready without a version when the lookup fails", async () => {
    native.handle("shell", "app.version", () => {
      throw new Error("no shell");
    });
    const teardown = boot();
    await vi.advanceTimersByTimeAsync(0);
    expect(appStore.getState()).toMatchObject({ appVersion: "", bootReady: true });
    teardown();
  });

  it("drops the version answer and the events that arrive after teardown", async () => {
    let answerVersion: (v: string) => void = () => {};
    native.handle("shell", "app.version", () => new Promise<string>((r) => (answerVersion = r)));
    const teardown = boot();
    native.emit("auto-status", { running: true, message: "Searching...", phase: "lobby" });
    native.emit("window-resized", { maximized: false });
    teardown();
    answerVersion("1.0.68");
    native.emit("auto-status", { running: false, message: "Stopped.", phase: "idle" });
    await vi.advanceTimersByTimeAsync(5000);

    expect(appStore.getState()).toMatchObject({
      appVersion: "",
      bootReady: false,
      windowMaximized: false,
    });
    expect(statusStore.getState().entries.map((e) => e.message)).toEqual(["Searching..."]);
    expect(native.names()).not.toContain("check_lcu");
  });
});
