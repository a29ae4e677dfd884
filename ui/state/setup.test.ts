import { describe, expect, it } from "vitest";

import {
  applyAccountSetupDone,
  canFinishSetup,
  closeSetup,
  kInitialSetup,
  openSetup,
  openSetupByItself,
  type SetupState,
} from "./setup";

const state = (over: Partial<SetupState> = {}): SetupState => ({ ...kInitialSetup, ...over });

describe("first-run setup rules", () => {
  it.each([
    ["opens, taking the queue's bans", state(), false, true, { setupOpen: true, banStep: true }],
    ["does nothing when open", state({ setupOpen: true }), true, false, { banStep: false }],
    ["stays shut once dismissed", state({ dismissed: true }), false, true, { setupOpen: false }],
    [
      "is forced open after a dismissal, clearing it",
      state({ dismissed: true }),
      true,
      false,
      { setupOpen: true, dismissed: false, banStep: false },
    ],
  ])("opening %s", (_name, before, force, hasBans, expected) => {
    expect(openSetup(before, force, hasBans)).toMatchObject(expected);
  });

  it.each([
    ["when due", state(), true],
    ["not when done", state({ setupDone: true }), false],
    ["not after a dismissal", state({ dismissed: true }), false],
    ["not a second time", state({ openedByItself: true }), false],
  ])("opens by itself %s", (_name, before, opens) => {
    const after = openSetupByItself(before, false);
    expect(after.setupOpen).toBe(opens);
    if (opens) expect(after.openedByItself).toBe(true);
    else expect(after).toBe(before);
  });

  it("closing dismisses for this run and clears the ban step", () => {
    expect(closeSetup(state({ setupOpen: true, banStep: true }))).toMatchObject({
      setupOpen: false,
      dismissed: true,
      banStep: false,
    });
  });

  it.each([
    [{ lcuConnected: false, primaryPick: "Ahri", primaryBan: "Zed", banStep: true }, false],
    [{ lcuConnected: true, primaryPick: "", primaryBan: "Zed", banStep: true }, false],
    [{ lcuConnected: true, primaryPick: "Ahri", primaryBan: "", banStep: true }, false],
    [{ lcuConnected: true, primaryPick: "Ahri", primaryBan: "", banStep: false }, true],
    [{ lcuConnected: true, primaryPick: "Ahri", primaryBan: "Zed", banStep: true }, true],
  ])("Finish setup with %j enabled: %s", (inputs, enabled) => {
    expect(canFinishSetup(inputs)).toBe(enabled);
  });
});

describe("setup and the detected Riot account", () => {
  it.each([
    ["withdraws a setup that opened by itself when the account finished it", "itself", true, false],
    ["keeps a setup the user opened", "user", true, true],
    ["keeps a setup the account still has to finish", "itself", false, true],
  ] as const)("%s", (_name, openedBy, done, staysOpen) => {
    const after = applyAccountSetupDone(state({ setupOpen: true, openedBy }), done);
    expect(after).toMatchObject({ setupDone: done, setupOpen: staysOpen });
  });
});
