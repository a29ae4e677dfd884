import { describe, expect, it } from "vitest";

import { integer, record, resultHead, text, textOrNumber } from "./decode";

describe("answer readers", () => {
  // Every shape a native answer can take where an object was expected.
  it.each([
    [null, { success: false, message: "" }],
    [[{ success: true }], { success: false, message: "" }],
    ["ok", { success: false, message: "" }],
    [
      { success: "true", message: 5 },
      { success: false, message: "" },
    ],
    [
      { success: true, message: "Saved." },
      { success: true, message: "Saved." },
    ],
  ])("reads the result head of %j", (value, head) => {
    expect(resultHead(value)).toEqual(head);
    expect(record(value)).toEqual(
      typeof value === "object" && value !== null && !Array.isArray(value) ? value : {},
    );
  });

  it.each([
    ["Ahri", "Ahri", "Ahri", 0],
    [42, "", "42", 42],
    [Number.NaN, "", "NaN", 0],
    [Number.POSITIVE_INFINITY, "", "Infinity", 0],
    [null, "", "", 0],
    [true, "", "", 0],
  ])("reads %j as text %j, shown text %j and integer %j", (value, asText, shown, asInteger) => {
    expect(text(value)).toBe(asText);
    expect(textOrNumber(value)).toBe(shown);
    expect(integer(value)).toBe(asInteger);
  });

  it("falls back to the member's own default for a missing number", () => {
    expect(integer(undefined, 29)).toBe(29);
  });
});
