import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { browserTimers } from "../../lib/periodic";
import { createUninstallCleanup, type CleanupInputs } from "./uninstall-cleanup";

const ready: CleanupInputs = { bootReady: true, appVersion: "1.0.68", setupOpen: false };

function cleanupWith(outcome: () => Promise<unknown>, done: string[] = []) {
  const calls: string[] = [];
  const cleanup = createUninstallCleanup(
    {
      isDone: (version) => done.includes(version),
      markDone: (version) => done.push(version),
      cleanup: (version) => {
        calls.push(version);
        return outcome();
      },
    },
    browserTimers,
  );
  return { cleanup, calls, done };
}

describe("uninstall-entry clean-up", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("runs 12 s after boot is ready with a known version and marks the version done", async () => {
    const { cleanup, calls, done } = cleanupWith(async () => null);
    cleanup.update({ ...ready, bootReady: false });
    cleanup.update({ ...ready, appVersion: "" });
    await vi.advanceTimersByTimeAsync(20_000);
    expect(calls).toEqual([]);

    cleanup.update(ready);
    cleanup.update(ready);
    await vi.advanceTimersByTimeAsync(11_999);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(["1.0.68"]);
    expect(done).toEqual(["1.0.68"]);

    // Once per page load, whatever changes later.
    cleanup.update({ ...ready, setupOpen: true });
    cleanup.update(ready);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(calls).toHaveLength(1);
  });

  it("waits while setup is open and starts its 12 s again once setup closes", async () => {
    const { cleanup, calls } = cleanupWith(async () => null);
    cleanup.update(ready);
    await vi.advanceTimersByTimeAsync(10_000);
    cleanup.update({ ...ready, setupOpen: true });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(calls).toEqual([]);
    cleanup.update(ready);
    await vi.advanceTimersByTimeAsync(11_999);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(["1.0.68"]);
  });

  it("skips a version already done and leaves a failed version for the next start", async () => {
    const skipped = cleanupWith(async () => null, ["1.0.68"]);
    skipped.cleanup.update(ready);
    await vi.advanceTimersByTimeAsync(13_000);
    expect(skipped.calls).toEqual([]);

    const failed = cleanupWith(() =>
      Promise.reject(new Error("Could not clean duplicate app entries: no PowerShell")),
    );
    failed.cleanup.update(ready);
    await vi.advanceTimersByTimeAsync(12_000);
    expect(failed.calls).toEqual(["1.0.68"]);
    expect(failed.done).toEqual([]);
  });

  it("calls nothing after teardown", async () => {
    const { cleanup, calls } = cleanupWith(async () => null);
    cleanup.update(ready);
    cleanup.stop();
    cleanup.update(ready);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(calls).toEqual([]);
  });
});
