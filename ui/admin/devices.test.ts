import { describe, expect, it } from "vitest";

import { deviceTimeSeconds, formatDeviceTime, groupDevices, searchGroups } from "./devices";
import { device } from "./test-devices";

const fleet = [
  device("dev_a1", { uid: "u-1", device_name: "DESK", last_seen: "100", app_version: "1.0.50" }),
  device("dev_a2", { uid: "u-1", device_name: " desk ", last_seen: "300", app_version: "1.0.57" }),
  device("dev_a3", { uid: "U-1", device_name: "Desk", last_seen: "200" }),
  // Same machine name, another account: another group.
  device("dev_b1", { uid: "u-2", device_name: "DESK", last_seen: "250" }),
  // Falls back to the e-mail when there is no uid.
  device("dev_c1", { email: "Cy@x.io", device_name: "Lap", last_seen: "2026-01-01T00:00:00Z" }),
  device("dev_c2", { email: "cy@x.io", device_name: "LAP", last_seen: "50" }),
  // Without an owner: the legacy ID, else the own ID; these stay apart.
  device("dev_d1", { legacy_device_id: "legacy-1", device_name: "Lap", last_seen: "40" }),
  device("dev_d2", { legacy_device_id: "legacy-1", last_seen: "30", reason: "Chargeback" }),
  device("dev_e1", { device_name: "Lap", last_seen: "never" }),
  device("dev_e2", { device_name: "Lap", last_seen: "" }),
];

describe("device groups", () => {
  it("group one account's records per machine, newest as primary, groups newest first", () => {
    const groups = groupDevices(fleet).map((g) => [
      g.primary.device_id,
      ...g.old.map((d) => d.device_id),
    ]);
    expect(groups).toEqual([
      ["dev_c1", "dev_c2"],
      ["dev_a2", "dev_a3", "dev_a1"],
      ["dev_b1"],
      ["dev_d1", "dev_d2"],
      ["dev_e1"],
      ["dev_e2"],
    ]);
  });

  it.each([
    ["1.0.5", ["dev_a2"]],
    ["  DESK ", ["dev_a2", "dev_b1"]],
    ["chargeback", ["dev_d1"]],
    ["legacy-1", ["dev_d1"]],
    ["cy@x", ["dev_c1"]],
    ["nothing-like-it", []],
    ["", ["dev_c1", "dev_a2", "dev_b1", "dev_d1", "dev_e1", "dev_e2"]],
  ])("a search for %j shows whole groups %o", (search, primaries) => {
    const shown = searchGroups(groupDevices(fleet), search);
    expect(shown.map((g) => g.primary.device_id)).toEqual(primaries);
    if (search === "1.0.5") expect(shown[0]!.old).toHaveLength(2);
  });
});

describe("device times", () => {
  it.each([
    ["1767225600", 1767225600],
    ["1767225600.9", 1767225600],
    ["2026-01-01T00:00:00Z", 1767225600],
    ["not a date", null],
    ["", null],
  ])("%j reads as %s", (value, seconds) => {
    expect(deviceTimeSeconds(value)).toBe(seconds);
  });

  it("shows Unknown for nothing and the raw text when it cannot be read", () => {
    expect(formatDeviceTime("")).toBe("Unknown");
    expect(formatDeviceTime("sometime")).toBe("sometime");
    expect(formatDeviceTime("1767225600", "en-GB")).toMatch(/2026|2025/);
  });
});
