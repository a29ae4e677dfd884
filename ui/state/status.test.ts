import { beforeEach, describe, expect, it } from "vitest";

import { kStatusLogLimit, parseAutoStatus, statusStore } from "./status";

describe("auto-status log", () => {
  beforeEach(() => statusStore.setState(statusStore.getInitialState(), true));

  it.each([
    [
      { running: true, message: "Searching...", phase: "lobby" },
      { running: true, message: "Searching...", phase: "lobby" },
    ],
    [
      { running: false, message: "Stopped." },
      { running: false, message: "Stopped.", phase: "" },
    ],
    [{ running: "yes", message: "x", phase: "" }, null],
    [{ running: true, phase: "lobby" }, null],
    ["Stopped.", null],
    [null, null],
  ])("reads %j as %j", (payload, expected) => {
    expect(parseAutoStatus(payload)).toEqual(expected);
  });

  it("keeps the newest messages in order and follows the running flag of the last one", () => {
    const { receive } = statusStore.getState();
    for (let i = 0; i < kStatusLogLimit + 3; i++) {
      receive({ running: true, message: `step ${i}`, phase: "lobby" }, 1000 + i);
    }
    receive({ running: false, message: "Stopped.", phase: "idle" }, 5000);
    receive({ broken: true }, 6000);

    const { entries, running } = statusStore.getState();
    expect(entries).toHaveLength(kStatusLogLimit);
    expect(entries[0]?.message).toBe("step 4");
    expect(entries.at(-1)).toMatchObject({ message: "Stopped.", at: 5000, running: false });
    expect(running).toBe(false);
    expect(new Set(entries.map((e) => e.seq)).size).toBe(entries.length);
  });
});
