import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createLcuPollMemory, kRankedUnknown, startLcuPoll, type LcuPollDeps } from "./lcu-poll";

// A check_lcu whose answers the test releases one by one.
function deferredChecks() {
  const pending: ((connected: boolean) => void)[] = [];
  const failures: ((error: Error) => void)[] = [];
  const checkLcu = vi.fn(
    () =>
      new Promise<boolean>((resolve, reject) => {
        pending.push(resolve);
        failures.push(reject);
      }),
  );
  return { checkLcu, pending, failures };
}

// Poll dependencies with a disconnected-looking client apart from what the test overrides.
function pollDeps(overrides: Partial<LcuPollDeps>): LcuPollDeps {
  return {
    checkLcu: async () => false,
    getRiotProfile: () => Promise.reject(new Error("no profile")),
    getChampionList: async () => [],
    getRankedQueueStatus: async () => kRankedUnknown,
    getDodgePenalty: () => Promise.reject(new Error("no penalty")),
    now: () => 0,
    isSetupOpen: () => false,
    onCheck: () => {},
    onProfile: () => {},
    onChampionList: () => {},
    onRankedStatus: () => {},
    onDodgePenalty: () => {},
    ...overrides,
  };
}

describe("League client poll", () => {
  let clock = 0;
  const now = () => clock;

  beforeEach(() => {
    vi.useFakeTimers();
    clock = 0;
  });
  afterEach(() => vi.useRealTimers());

  it("first checks 350 ms after start, then every 3 s", async () => {
    const checkLcu = vi.fn(async () => false);
    const stop = startLcuPoll(
      pollDeps({ checkLcu, now, onCheck: () => {} }),
      createLcuPollMemory(),
    );

    await vi.advanceTimersByTimeAsync(349);
    expect(checkLcu).toHaveBeenCalledTimes(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(checkLcu).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(2999);
    expect(checkLcu).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(checkLcu).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(6000);
    expect(checkLcu).toHaveBeenCalledTimes(4);
    stop();
  });

  it("stores the answer with the call's duration only when connected", async () => {
    const { checkLcu, pending } = deferredChecks();
    const checks: Parameters<LcuPollDeps["onCheck"]>[0][] = [];
    const stop = startLcuPoll(
      pollDeps({ checkLcu, now, onCheck: (c) => checks.push(c) }),
      createLcuPollMemory(),
    );

    await vi.advanceTimersByTimeAsync(350);
    clock = 42;
    pending[0]!(true);
    await vi.advanceTimersByTimeAsync(3000);
    pending[1]!(false);
    await vi.advanceTimersByTimeAsync(0);

    expect(checks).toEqual([
      { connected: true, latencyMs: 42 },
      { connected: false, latencyMs: null },
    ]);
    stop();
  });

  it("starts the next cycle on time even while the previous call is still open", async () => {
    const { checkLcu } = deferredChecks();
    const stop = startLcuPoll(
      pollDeps({ checkLcu, now, onCheck: () => {} }),
      createLcuPollMemory(),
    );
    await vi.advanceTimersByTimeAsync(350 + 3000 + 3000);
    expect(checkLcu).toHaveBeenCalledTimes(3);
    stop();
  });

  it("ignores a failed check and keeps polling", async () => {
    const { checkLcu, pending, failures } = deferredChecks();
    const onCheck = vi.fn();
    const stop = startLcuPoll(pollDeps({ checkLcu, now, onCheck }), createLcuPollMemory());

    await vi.advanceTimersByTimeAsync(350);
    failures[0]!(new Error("bridge down"));
    await vi.advanceTimersByTimeAsync(3000);
    pending[1]!(true);
    await vi.advanceTimersByTimeAsync(0);

    expect(onCheck).toHaveBeenCalledTimes(1);
    expect(onCheck).toHaveBeenCalledWith(expect.objectContaining({ connected: true }));
    stop();
  });

  it.each([
    ["before the first cycle", 100, 0],
    ["after the first cycle", 350 + 10, 1],
  ])("calls nothing after teardown %s", async (_name, stopAt, callsBefore) => {
    const checkLcu = vi.fn(async () => true);
    const stop = startLcuPoll(
      pollDeps({ checkLcu, now, onCheck: () => {} }),
      createLcuPollMemory(),
    );
    await vi.advanceTimersByTimeAsync(stopAt);
    stop();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(checkLcu).toHaveBeenCalledTimes(callsBefore);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("drops an answer that arrives after teardown", async () => {
    const { checkLcu, pending } = deferredChecks();
    const onCheck = vi.fn();
    const stop = startLcuPoll(pollDeps({ checkLcu, now, onCheck }), createLcuPollMemory());

    await vi.advanceTimersByTimeAsync(350);
    stop();
    pending[0]!(true);
    await vi.advanceTimersByTimeAsync(0);

    expect(onCheck).not.toHaveBeenCalled();
  });
});
