import { describe, expect, it } from "vitest";

import { notesFor, releaseNotesDecision } from "./release-notes";

describe("release notes", () => {
  it.each([
    // A first start with empty storage remembers the version without notes.
    [{ version: "1.0.70", lastSeen: null, anySetupCompleted: false }, "remember"],
    // A fresh install shows none, even of a version with its own notes.
    [{ version: "1.0.57", lastSeen: null, anySetupCompleted: false }, "remember"],
    // A reinstall over kept data (setup done before) shows them once.
    [{ version: "1.0.70", lastSeen: null, anySetupCompleted: true }, "due"],
    // An upgrade with data kept.
    [{ version: "1.0.57", lastSeen: "1.0.55", anySetupCompleted: true }, "due"],
    [{ version: "1.0.70", lastSeen: "1.0.68", anySetupCompleted: false }, "due"],
    // Going back stores the older version without notes.
    [{ version: "1.0.55", lastSeen: "1.0.57", anySetupCompleted: true }, "remember"],
    // An equal value under another spelling is not newer.
    [{ version: "1.1.0", lastSeen: "1.0.1000", anySetupCompleted: true }, "remember"],
    [{ version: "1.0.57", lastSeen: "1.0.57", anySetupCompleted: true }, "nothing"],
  ] as const)("%o → %s", (facts, decision) => {
    expect(releaseNotesDecision(facts)).toBe(decision);
  });

  it("shows a version's own entries, else the one generic entry", () => {
    expect(notesFor("1.0.57").map((n) => `${n.tag}: ${n.title}`)).toEqual([
      "Faster: Less waiting on launch",
      "Installer: Smaller installer package",
      "Layout: Draft plan fits better",
      "Updates: What is new appears correctly",
    ]);
    expect(notesFor("1.0.56").slice(0, 3)).toEqual(notesFor("1.0.57").slice(0, 3));
    expect(notesFor("1.0.99")).toEqual([
      {
        tag: "Updated",
        title: "Brisvane has been updated",
        body: "This version includes stability fixes, smoother app behavior, and polish across the desktop experience.",
      },
    ]);
    // Inherited object members are not versions.
    expect(notesFor("constructor")[0]?.tag).toBe("Updated");
  });
});
