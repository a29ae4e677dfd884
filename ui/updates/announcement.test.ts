import { describe, expect, it } from "vitest";

import { announcementFor, announcementOnShow, type Viewer } from "./announcement";

function doc(fields: { message?: string; id?: string; audience?: string; targets?: string[] }) {
  const out: Record<string, unknown> = {};
  if (fields.message !== undefined) out["message"] = { stringValue: fields.message };
  if (fields.id !== undefined) out["id"] = { stringValue: fields.id };
  if (fields.audience !== undefined) out["audience"] = { stringValue: fields.audience };
  if (fields.targets !== undefined)
    out["target_uids"] = {
      arrayValue: { values: fields.targets.map((t) => ({ stringValue: t })) },
    };
  return { name: "projects/p/databases/(default)/documents/config/announcement", fields: out };
}

const guest: Viewer = { uid: "", isAdmin: false };
const player: Viewer = { uid: "u-1", isAdmin: false };
const other: Viewer = { uid: "u-2", isAdmin: false };
const operator: Viewer = { uid: "u-9", isAdmin: true };

describe("announcement audience", () => {
  it.each([
    ["all", [], guest, true],
    ["all", [], operator, true],
    ["users", ["u-1"], player, true],
    ["users", ["u-1"], other, false],
    ["users", ["u-1"], guest, false],
    // A guest never matches, even against an empty uid in the list.
    ["users", [""], guest, false],
    ["users", ["u-1"], operator, false],
    ["admin", [], operator, true],
    ["admin", [], player, false],
    ["admin", [], guest, false],
    ["everyone-new", [], guest, true],
  ] as const)("audience %s %o for %o: %s", (audience, targets, viewer, shown) => {
    const found = announcementFor(
      doc({ message: "Hi", id: "1-x", audience, targets: [...targets] }),
      viewer,
    );
    expect(found !== null).toBe(shown);
  });

  it("treats a missing audience as everyone and trims the message", () => {
    expect(
      announcementFor(doc({ message: "  Patch day\nRestart later  ", id: "7-all" }), guest),
    ).toEqual({
      message: "Patch day\nRestart later",
      identity: "7-all",
    });
  });

  it.each([
    [doc({ message: "   ", id: "1-all" })],
    [doc({ id: "1-all" })],
    [{}],
    [null],
    [{ fields: "nonsense" }],
  ])("shows nothing for an empty or unreadable document %o", (document) => {
    expect(announcementFor(document, operator)).toBeNull();
  });

  it("identifies an announcement without an id by its text", () => {
    expect(announcementFor(doc({ message: "Old text" }), guest)?.identity).toBe("Old text");
    expect(announcementFor(doc({ message: "New text", id: "" }), guest)?.identity).toBe("New text");
  });
});

describe("announcement on show", () => {
  const ready = { shown: true, text: "Maintenance", bootReady: true, signInOpen: false };
  it.each([
    ["at rest", { ...ready, view: "app" }, true],
    ["before boot is ready", { ...ready, bootReady: false, view: "app" }, false],
    ["dismissed", { ...ready, shown: false, view: "app" }, false],
    // While the player types into a sign-in step, it waits.
    ["over the sign-in dialog", { ...ready, signInOpen: true, view: "app" }, false],
    ["over the e-mail code screen", { ...ready, view: "verify_email" }, false],
    ["over the username screen", { ...ready, view: "setup_username" }, false],
  ] as const)("%s: %s", (_when, moment, shown) => {
    expect(announcementOnShow(moment)).toBe(shown);
  });
});
