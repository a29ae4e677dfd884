import { describe, expect, it } from "vitest";

import { shownMessage } from "./analysis";

describe("an analysis message as shown", () => {
  it.each([
    // A refusal stands while what it asks for is missing.
    ["Enter your Riot name first.", "", false, "Enter your Riot name first."],
    ["Enter your Riot name first.", "  ", true, "Enter your Riot name first."],
    ["Enter your Riot ID above first.", "", true, "Enter your Riot ID above first."],
    ["Set a pick first.", "Quill", false, "Set a pick first."],
    [
      "Select a primary or backup champion first.",
      "",
      false,
      "Select a primary or backup champion first.",
    ],
    // Given, it goes.
    ["Enter your Riot name first.", "Quill", false, ""],
    ["Enter your Riot ID above first.", "Quill", false, ""],
    ["Set a pick first.", "", true, ""],
    ["Select a primary or backup champion first.", "Quill", true, ""],
    // Any other message stays as it is.
    ["Fetching match history...", "Quill", true, "Fetching match history..."],
    ["Error: offline", "", false, "Error: offline"],
    ["", "Quill", true, ""],
  ])("%j with name %j and a pick %j reads %j", (message, riotName, hasPick, shown) => {
    expect(shownMessage(message, { riotName, hasPick })).toBe(shown);
  });
});
