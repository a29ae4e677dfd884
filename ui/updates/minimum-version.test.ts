import { describe, expect, it } from "vitest";

import { lockTexts, minimumVersionVerdict, readMinimumVersion } from "./minimum-version";

describe("minimum version", () => {
  it.each([
    ["1.0.55", "1.0.57", "too-old"],
    ["1.0.9", "1.0.10", "too-old"],
    ["1.0.57", "1.0.57", "current"],
    ["1.1.0", "1.0.1000", "current"],
    ["1.0.60", "1.0.57", "current"],
    ["1.0.55", "0.0.0", "ignore"],
    ["1.0.55", "", "ignore"],
    ["", "1.0.57", "ignore"],
  ] as const)("app %s against minimum %s: %s", (app, minimum, verdict) => {
    expect(minimumVersionVerdict(app, minimum)).toBe(verdict);
  });

  it.each([
    [{ fields: { min_version: { stringValue: "1.0.57" } } }, "1.0.57"],
    [{ fields: { min_version: { integerValue: "3" } } }, ""],
    [{ fields: {} }, ""],
    [null, ""],
    ["text", ""],
  ])("reads the configured minimum from %o", (config, minimum) => {
    expect(readMinimumVersion(config)).toBe(minimum);
  });

  it.each([
    [
      0,
      "Critical Update Available",
      "A critical update is available (v1.0.60). You have 3 reminders left before the app locks.",
      "Remind me in 30 min (3 reminders left)",
    ],
    [
      2,
      "Critical Update Available",
      "A critical update is available (v1.0.60). You have 1 reminder left before the app locks.",
      "Remind me in 30 min (1 reminder left)",
    ],
    [
      3,
      "Update Required to Continue",
      "Brisvane cannot be used until you update to v1.0.60.",
      null,
    ],
    [
      7,
      "Update Required to Continue",
      "Brisvane cannot be used until you update to v1.0.60.",
      null,
    ],
  ])("with %i reminders used the lock reads %s", (used, title, text, remindLabel) => {
    expect(lockTexts("1.0.60", used)).toEqual({ title, text, remindLabel });
  });
});
