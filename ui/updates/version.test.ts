import { describe, expect, it } from "vitest";

import { isNewer, versionValue } from "./version";

describe("version comparison", () => {
  it.each([
    ["1.0.10", "1.0.9", true],
    ["1.0.9", "1.0.10", false],
    ["1.0.1000", "1.1.0", false],
    ["1.1.0", "1.0.1000", false],
    ["2.0.0", "1.999.999", true],
    ["1.0.57", "1.0.57", false],
    ["1.0", "0.9.9", true],
    ["1.0.5-beta", "1.0.4", true],
    ["1.0.x", "1.0.0", false],
    ["v1.0.0", "0.0.1", false],
    ["1.0.0.9", "1.0.0", false],
  ])("%s newer than %s: %s", (version, other, newer) => {
    expect(isNewer(version, other)).toBe(newer);
  });

  it("reads leading digits only and counts missing parts as 0", () => {
    expect(versionValue("1.2")).toBe(1_002_000);
    expect(versionValue("3.04rc.7b")).toBe(3_004_007);
    expect(versionValue("")).toBe(0);
  });

  it("treats a missing other version as older than anything", () => {
    expect(isNewer("0.0.0", null)).toBe(true);
  });
});
