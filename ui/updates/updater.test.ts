import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { browserTimers } from "../lib/periodic";
import type { UpdateOffer, UpdaterBridge } from "../bridge";
import { appStore } from "../state/app";
import { checkOrInstall, dismissUpdateBar, repair, type UpdaterDeps } from "./updater";

// A scripted updater: each check answers the next scripted result (an offer, null, or an error).
function fakeUpdater(results: (UpdateOffer | null | Error)[], installError?: Error) {
  const calls: string[] = [];
  let release: (() => void) | null = null;
  const bridge: UpdaterBridge = {
    check: () => {
      calls.push("check");
      const next = results.shift();
      if (next instanceof Error) return Promise.reject(next);
      return new Promise((resolve) => {
        release = () => resolve(next ?? null);
      });
    },
    downloadAndInstall: async (offer) => {
      calls.push(`install ${offer.version}`);
      if (installError) throw installError;
    },
    restart: async () => void calls.push("restart"),
  };
  return { bridge, calls, answer: () => release?.() };
}

const offer: UpdateOffer = { version: "1.0.70", notes: "Faster picker." };

describe("update check", () => {
  let logged: unknown[][];
  let opened: number;
  const deps = (bridge: UpdaterBridge, installsUpdates = true): UpdaterDeps => ({
    updater: bridge,
    timers: browserTimers,
    openDownloadPage: async () => void opened++,
    console: { error: (...args: unknown[]) => void logged.push(args) },
    installsUpdates,
  });
  const status = () => appStore.getState().updater.status;

  beforeEach(() => {
    vi.useFakeTimers();
    appStore.setState(appStore.getInitialState(), true);
    logged = [];
    opened = 0;
  });
  afterEach(() => vi.useRealTimers());

  it("holds an offer, ignores requests while checking, then installs and restarts", async () => {
    const updater = fakeUpdater([offer]);
    const pending = checkOrInstall(deps(updater.bridge));
    expect(status()).toBe("checking");
    await checkOrInstall(deps(updater.bridge)); // ignored
    updater.answer();
    await pending;
    expect(appStore.getState().updater).toMatchObject({ status: "available", offer });

    await checkOrInstall(deps(updater.bridge));
    expect(updater.calls).toEqual(["check", "install 1.0.70", "restart"]);
  });

  it("reports up to date for 4 s and an error for 8 s, then falls back to idle", async () => {
    const updater = fakeUpdater([null, new Error("manifest signature invalid")]);
    const first = checkOrInstall(deps(updater.bridge));
    updater.answer();
    await first;
    expect(status()).toBe("up-to-date");
    await vi.advanceTimersByTimeAsync(3_999);
    expect(status()).toBe("up-to-date");
    await vi.advanceTimersByTimeAsync(1);
    expect(status()).toBe("idle");

    await checkOrInstall(deps(updater.bridge));
    expect(appStore.getState().updater).toMatchObject({
      status: "error",
      error: "manifest signature invalid",
    });
    expect(logged).toEqual([
      ["[Updater] check() failed:", new Error("manifest signature invalid")],
    ]);
    await vi.advanceTimersByTimeAsync(8_000);
    expect(appStore.getState().updater).toMatchObject({ status: "idle", error: "" });
  });

  it("does not let an old fall-back timer end a newer state", async () => {
    const updater = fakeUpdater([null, offer]);
    const first = checkOrInstall(deps(updater.bridge));
    updater.answer();
    await first;
    await vi.advanceTimersByTimeAsync(2_000);
    const second = checkOrInstall(deps(updater.bridge));
    await vi.advanceTimersByTimeAsync(2_000);
    expect(status()).toBe("checking");
    updater.answer();
    await second;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(status()).toBe("available");
  });

  it("returns to the offer when installing fails", async () => {
    const updater = fakeUpdater([offer], new Error("package signature does not verify"));
    const first = checkOrInstall(deps(updater.bridge));
    updater.answer();
    await first;
    await checkOrInstall(deps(updater.bridge));
    expect(appStore.getState().updater).toMatchObject({
      status: "available",
      installing: false,
      offer,
    });
    expect(updater.calls).toEqual(["check", "install 1.0.70"]);
  });

  it("in a build that does not install, ends on the checked offer with no restart", async () => {
    const updater = fakeUpdater([offer, offer]);
    const first = checkOrInstall(deps(updater.bridge, false));
    updater.answer();
    await first;
    await checkOrInstall(deps(updater.bridge, false));
    expect(appStore.getState().updater).toMatchObject({
      status: "available",
      installing: false,
      checkedNotInstalled: true,
      offer,
    });
    expect(updater.calls).toEqual(["check", "install 1.0.70"]);
    // A new check forgets it until that offer is checked in turn.
    dismissUpdateBar();
    const again = checkOrInstall(deps(updater.bridge, false));
    expect(appStore.getState().updater.checkedNotInstalled).toBe(false);
    updater.answer();
    await again;
    expect(appStore.getState().updater).toMatchObject({
      status: "available",
      checkedNotInstalled: false,
    });
  });

  it("keeps the offer when the bar is dismissed, and checks afresh from idle", async () => {
    const updater = fakeUpdater([offer, offer]);
    const first = checkOrInstall(deps(updater.bridge));
    updater.answer();
    await first;
    dismissUpdateBar();
    expect(appStore.getState().updater).toMatchObject({ status: "idle", offer });
    const second = checkOrInstall(deps(updater.bridge));
    updater.answer();
    await second;
    expect(updater.calls).toEqual(["check", "check"]);
    expect(status()).toBe("available");
  });

  it.each([
    ["an offer", [offer], "available", "", 0],
    ["no offer", [null], "up-to-date", "", 1],
    ["a failure", [new Error("offline")], "error", "Repair check failed: offline", 0],
  ] as const)("repair with %s", async (_, results, after, error, pagesOpened) => {
    const updater = fakeUpdater([...results]);
    const pending = repair(deps(updater.bridge));
    updater.answer();
    await pending;
    expect(appStore.getState().updater).toMatchObject({ status: after, error });
    expect(opened).toBe(pagesOpened);
  });
});
