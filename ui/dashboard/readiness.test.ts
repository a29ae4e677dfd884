import { describe, expect, it } from "vitest";

import { kNoChoices, kQueueOptions, type QueueOption } from "../state/draft";
import {
  diagnosticCard,
  draftPreview,
  rankedQueueLine,
  readinessRows,
  statusTone,
  timelineItems,
} from "./readiness";
import type { Choices } from "./start-rules";

const solo = kQueueOptions[0] as QueueOption;
const flex = kQueueOptions[1] as QueueOption;
const coop = kQueueOptions[4] as QueueOption;
const none: Choices = { ...kNoChoices };
const full: Choices = {
  ...none,
  pick_champ: "Ahri",
  pick_third: "Lux",
  ban_champ: "Zed",
  ban_backup: "Yone",
};

describe("ranked queue line", () => {
  it.each([
    [
      flex,
      false,
      { solo: null, flex: false, checked: true },
      "Open League to check Solo/Duo and Flex.",
      "unknown",
    ],
    [
      flex,
      true,
      { solo: true, flex: false, checked: true },
      "Ranked Flex is currently down.",
      "down",
    ],
    [
      solo,
      true,
      { solo: true, flex: false, checked: true },
      "Solo/Duo and Flex look available.",
      "live",
    ],
    [
      solo,
      true,
      { solo: null, flex: null, checked: false },
      "Checking Solo/Duo and Flex only.",
      "unknown",
    ],
  ])("%#", (queue, connected, ranked, text, tone) => {
    expect(rankedQueueLine(queue, connected, ranked)).toEqual({ text, tone });
  });
});

describe("draft preview", () => {
  it("a ranked plan with a lock delay", () => {
    expect(draftPreview(solo, full, 3).map((s) => [s.label, s.value, s.state])).toEqual([
      ["Queue", "Ranked Solo/Duo", "set"],
      ["Pick hover", "Ahri", "set"],
      ["Ban lock", "Zed", "set"],
      ["Pick lock", "Lock after 3s", "set"],
    ]);
  });

  it("an empty ranked plan and a Co-op plan", () => {
    expect(draftPreview(solo, none, 0).map((s) => [s.value, s.state])).toEqual([
      ["Ranked Solo/Duo", "set"],
      ["Choose a primary pick", "empty"],
      ["Choose a primary ban", "empty"],
      ["Lock as soon as pick starts", "set"],
    ]);
    expect(
      draftPreview(coop, full, 5)
        .slice(2)
        .map((s) => [s.label, s.value, s.state]),
    ).toEqual([
      ["Ban phase", "Skipped for this queue", "skip"],
      ["Lock timing", "Instant lock queue", "set"],
    ]);
  });
});

describe("readiness panel", () => {
  it("explains what is missing", () => {
    const rows = readinessRows({
      connected: false,
      riotDisplayName: null,
      queue: solo,
      choices: none,
    });
    expect(rows.map((r) => [r.label, r.ready, r.detail])).toEqual([
      ["League Client", false, "Open League and sign in."],
      ["Riot profile", false, "Waiting for the active League account."],
      ["Pick chain", false, "Choose at least a primary pick."],
      ["Ban chain", false, "Choose a primary ban."],
    ]);
  });

  it("shows the chains once ready, and no ban phase for Co-op", () => {
    const ready = readinessRows({
      connected: true,
      riotDisplayName: "Quill",
      queue: solo,
      choices: full,
    });
    expect(ready.map((r) => [r.ready, r.detail])).toEqual([
      [true, "Connected and responding."],
      [true, "Quill"],
      [true, "Ahri → Lux"],
      [true, "Zed → Yone"],
    ]);
    const coopBan = readinessRows({
      connected: true,
      riotDisplayName: "Q",
      queue: coop,
      choices: none,
    })[3];
    expect(coopBan).toEqual({
      label: "Ban chain",
      ready: true,
      detail: "This mode has no ban phase.",
    });
  });
});

describe("diagnostic card", () => {
  const s = (message: string, phase = "champselect") => ({ running: true, message, phase });
  it.each([
    ["a healthy status", s("Hovering Ahri"), true, "Zed", null],
    [
      "a ban that found nothing",
      s("Ban lock result: false (cid=0)"),
      true,
      "Zed",
      "No valid ban was available",
    ],
    [
      "a ban without a primary ban",
      s("Ban action not found"),
      true,
      "",
      "No valid ban was available",
    ],
    ["a failed lock", s("Pick lock result: false"), true, "Zed", "Champion lock did not complete"],
    ["another error", s("Something odd", "error"), true, "Zed", "Automation needs attention"],
    [
      "any trouble while disconnected",
      s("LCU not found"),
      false,
      "Zed",
      "League Client disconnected",
    ],
  ])("%s", (_, status, connected, ban, title) => {
    expect(diagnosticCard(status, connected, ban)?.title ?? null).toBe(title);
  });

  it("repeats an unexplained message as its detail", () => {
    expect(diagnosticCard(s("Odd thing", "error"), true, "")).toEqual({
      title: "Automation needs attention",
      detail: "Odd thing",
      advice: "Run the simulation, then export the debug log if the issue repeats.",
    });
  });
});

describe("timeline", () => {
  it("lists the last five entries of the watched phases, toned by the current phase", () => {
    const phases = [
      "connected",
      "idle",
      "lobby",
      "queue",
      "readycheck",
      "waiting",
      "champselect",
      "error",
      "champselect",
    ];
    const log = phases.map((phase, seq) => ({ seq, phase, message: `m${seq}` }));
    const items = timelineItems({
      log,
      currentPhase: "champselect",
      running: true,
      connected: true,
      primaryPick: "",
    });
    expect(items.map((i) => [i.label, i.detail, i.tone])).toEqual([
      ["queue", "m3", "done"],
      ["readycheck", "m4", "done"],
      ["champselect", "m6", "active"],
      ["error", "m7", "bad"],
      ["champselect", "m8", "active"],
    ]);
  });

  it("counts a repeated status once", () => {
    const log = [
      { seq: 1, phase: "queue", message: "Searching for match..." },
      { seq: 2, phase: "champselect", message: "All done! Good luck!" },
      { seq: 3, phase: "champselect", message: "All done! Good luck!" },
      { seq: 4, phase: "ingame", message: "Game in progress — gl hf!" },
      { seq: 5, phase: "champselect", message: "All done! Good luck!" },
    ];
    const items = timelineItems({
      log,
      currentPhase: "ingame",
      running: true,
      connected: true,
      primaryPick: "",
    });
    expect(items.map((i) => [i.key, i.detail])).toEqual([
      ["1", "Searching for match..."],
      ["5", "All done! Good luck!"],
    ]);
  });

  it("shows three fixed items before anything happened", () => {
    const idle = timelineItems({
      log: [],
      currentPhase: "idle",
      running: false,
      connected: false,
      primaryPick: "",
    });
    expect(idle.map((i) => [i.label, i.detail, i.tone])).toEqual([
      ["Client", "Waiting for League client.", "idle"],
      ["Queue", "Press Start when your draft plan is ready.", "idle"],
      ["Champion select", "Choose a primary pick first.", "idle"],
    ]);
    const ready = timelineItems({
      log: [],
      currentPhase: "connecting",
      running: true,
      connected: true,
      primaryPick: "Ahri",
    });
    expect(ready.map((i) => [i.detail, i.tone])).toEqual([
      ["League client detected.", "done"],
      ["Automation is watching queue state.", "active"],
      ["Ready to play Ahri.", "done"],
    ]);
  });
});

it.each([
  ["idle", "muted"],
  ["connecting", "gold"],
  ["endofgame", "gold"],
  ["champselect", "green"],
  ["queue", "blue"],
  ["readycheck", "ready"],
  ["ingame", "secondary"],
  ["error", "red"],
  ["lobby_custom", "muted"],
  ["constructor", "muted"],
])("status phase %s is coloured %s", (phase, tone) => {
  expect(statusTone(phase)).toBe(tone);
});
