import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { kRankedUnknown } from "../../state/lcu";
import { createLcuPollMemory, runLcuCycle, startLcuPoll, type LcuPollDeps } from "./lcu-poll";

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

  it.each([
    ["answers after the spacing has passed: the next starts at once", 7000, 350 + 7000],
    ["answers within the spacing: the next starts 3 s after the last start", 1000, 350 + 3000],
  ])("starts no cycle while the previous one is open; %s", async (_name, answerAfter, next) => {
    const { checkLcu, pending } = deferredChecks();
    const starts: number[] = [];
    checkLcu.mockImplementation(() => {
      starts.push(Date.now() - t0);
      return new Promise<boolean>((resolve) => pending.push(resolve));
    });
    const t0 = Date.now();
    const stop = startLcuPoll(
      pollDeps({ checkLcu, now, onCheck: () => {} }),
      createLcuPollMemory(),
    );
    await vi.advanceTimersByTimeAsync(350 + answerAfter - 1);
    expect(starts).toEqual([350]);
    await vi.advanceTimersByTimeAsync(1);
    pending[0]!(false);
    await vi.advanceTimersByTimeAsync(next - (350 + answerAfter));
    expect(starts).toEqual([350, next]);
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

describe("League client poll steps", () => {
  // A connected client whose answers are counted; the clock is moved by the test.
  function connectedClient() {
    let clock = 0;
    let connected = true;
    let setupOpen = false;
    const calls: string[] = [];
    const stored = {
      profile: undefined as unknown,
      ranked: undefined as unknown,
      names: [] as string[][],
      penalties: 0,
    };
    const deps = pollDeps({
      now: () => clock,
      isSetupOpen: () => setupOpen,
      checkLcu: async () => {
        calls.push("check_lcu");
        return connected;
      },
      getRiotProfile: async () => {
        calls.push("get_riot_profile");
        return { puuid: "p1" } as never;
      },
      getChampionList: async () => {
        calls.push("get_champion_list");
        return ["Ahri"];
      },
      getRankedQueueStatus: async () => {
        calls.push("get_ranked_queue_status");
        return { solo: true, flex: false, checked: true };
      },
      getDodgePenalty: async () => {
        calls.push("get_dodge_penalty");
        return { active: false, connected: true };
      },
      onProfile: (p) => (stored.profile = p),
      onRankedStatus: (r) => (stored.ranked = r),
      onChampionList: (n) => stored.names.push(n),
      onDodgePenalty: () => stored.penalties++,
    });
    const memory = createLcuPollMemory();
    return {
      deps,
      stored,
      calls,
      cycle: async (at: number) => {
        clock = at;
        calls.length = 0;
        await runLcuCycle(deps, memory, () => false);
        return [...calls];
      },
      setConnected: (c: boolean) => (connected = c),
      setSetupOpen: (o: boolean) => (setupOpen = o),
    };
  }

  it("spaces the slower reads by the time of their last success", async () => {
    const client = connectedClient();
    const all = [
      "check_lcu",
      "get_riot_profile",
      "get_champion_list",
      "get_ranked_queue_status",
      "get_dodge_penalty",
    ];
    expect(await client.cycle(0)).toEqual(all);
    expect(await client.cycle(3_000)).toEqual(["check_lcu", "get_dodge_penalty"]);
    expect(await client.cycle(30_000)).toEqual(["check_lcu", "get_dodge_penalty"]);
    expect(await client.cycle(30_001)).toEqual([
      "check_lcu",
      "get_riot_profile",
      "get_dodge_penalty",
    ]);
    expect(await client.cycle(60_002)).toEqual([
      "check_lcu",
      "get_riot_profile",
      "get_ranked_queue_status",
      "get_dodge_penalty",
    ]);
    expect(await client.cycle(120_003)).toEqual(all);
    expect(client.stored.names).toEqual([["Ahri"], ["Ahri"]]);
    expect(client.stored.penalties).toBe(6);
  });

  it("resets the profile and ranked status on disconnect and reads them at once on reconnect", async () => {
    const client = connectedClient();
    await client.cycle(0);
    expect(client.stored.ranked).toEqual({ solo: true, flex: false, checked: true });

    client.setConnected(false);
    expect(await client.cycle(3_000)).toEqual(["check_lcu"]);
    expect(client.stored.profile).toBeNull();
    expect(client.stored.ranked).toEqual(kRankedUnknown);

    client.setConnected(true);
    // The champion list keeps its own spacing; profile and ranked status are read again now.
    expect(await client.cycle(6_000)).toEqual([
      "check_lcu",
      "get_riot_profile",
      "get_ranked_queue_status",
      "get_dodge_penalty",
    ]);
  });

  it("reads only the connection and profile while first-run setup is open", async () => {
    const client = connectedClient();
    client.setSetupOpen(true);
    expect(await client.cycle(0)).toEqual(["check_lcu", "get_riot_profile"]);
    client.setSetupOpen(false);
    expect(await client.cycle(3_000)).toEqual([
      "check_lcu",
      "get_champion_list",
      "get_ranked_queue_status",
      "get_dodge_penalty",
    ]);
  });

  it("clears the profile and resets ranked status when their reads fail, and retries next cycle", async () => {
    const client = connectedClient();
    const failing = (name: string) => () => {
      client.calls.push(name);
      return Promise.reject(new Error("404"));
    };
    client.deps.getRiotProfile = failing("get_riot_profile");
    client.deps.getRankedQueueStatus = failing("get_ranked_queue_status");
    client.deps.onProfile({ puuid: "old" } as never);
    await client.cycle(0);
    expect(client.stored.profile).toBeNull();
    expect(client.stored.ranked).toEqual(kRankedUnknown);
    expect(await client.cycle(3_000)).toContain("get_riot_profile");
    expect(client.calls).toContain("get_ranked_queue_status");
  });

  it("drops a profile that arrives after the poll was stopped", async () => {
    let answer: (p: never) => void = () => {};
    let cancelled = false;
    const onProfile = vi.fn();
    const deps = pollDeps({
      checkLcu: async () => true,
      getRiotProfile: () => new Promise((r) => (answer = r)),
      onProfile,
    });
    const cycle = runLcuCycle(deps, createLcuPollMemory(), () => cancelled);
    await vi.waitFor(() => expect(answer).not.toBeNull());
    await Promise.resolve();
    cancelled = true;
    answer({ puuid: "late" } as never);
    await cycle;
    expect(onProfile).not.toHaveBeenCalled();
  });
});
