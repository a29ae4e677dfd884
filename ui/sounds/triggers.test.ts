import { describe, expect, it, vi } from "vitest";

import { soundsForStatus } from "./triggers";

describe("status sounds", () => {
  it.each([
    ["lobby", "readycheck", "Ready check!", ["match-found"]],
    ["readycheck", "readycheck", "Ready check!", []],
    ["champselect", "champselect", "Locking in Ahri cid=103 (pick)", []],
    ["champselect", "champselect", "Pick lock result: true", ["lock"]],
    ["champselect", "champselect", "Pick lock result: false", []],
    ["champselect", "champselect", "Ban lock result: true", ["ban"]],
    ["champselect", "champselect", "Ban lock result: false", []],
    ["connecting", "connected", "Connected to League client", ["accepted"]],
    ["connected", "connected", "Connected to League client", []],
    ["idle", "connected", "Ban lock result: true", ["ban", "accepted"]],
  ])("%s -> %s %j", (previous, phase, message, effects) => {
    expect(soundsForStatus(previous, { phase, message })).toEqual(effects);
  });
});

describe("status sounds on the page", () => {
  it("play only while sound effects are on", async () => {
    const { playStatusSounds } = await import("./index");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const status = { phase: "champselect", message: "Pick lock result: true" };
    expect(playStatusSounds("champselect", status, false)).toEqual([]);
    expect(error).not.toHaveBeenCalled();
    // Without Web Audio (Node) the attempt ends in the console, not in an exception.
    expect(playStatusSounds("champselect", status, true)).toEqual(["lock"]);
    expect(error).toHaveBeenCalledWith("Sound error:", expect.any(Error));
    error.mockRestore();
  });
});
