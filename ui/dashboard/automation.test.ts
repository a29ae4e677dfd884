import { beforeEach, describe, expect, it } from "vitest";

import type { TestTransport } from "../bridge/test-transport";
import { defaultProfile, draftStore, type DraftProfile } from "../state/draft";
import { lcuStore } from "../state/lcu";
import { statusStore } from "../state/status";
import { toggleAutomation as toggle } from "./automation";
import { automationStore, setAutomationOptions } from "../state/automation";
import { profileActions } from "./profiles";
import { callsOf, freshDashboard, type DashboardPage } from "../testing/dashboard";

let page: DashboardPage;
let native: TestTransport;

beforeEach(() => {
  page = freshDashboard();
  native = page.native;
});

function plan(gameModeIdx: number, choices: Partial<DraftProfile>) {
  draftStore.setState({
    gameModeIdx,
    profiles: [{ ...defaultProfile(), ...choices }],
    activeProfileId: "default",
  });
}

const status = () => statusStore.getState().status;
const toggleAutomation = () => toggle(page.services);
const receiveStatus = (payload: unknown) => native.emit("auto-status", payload);

describe("start refusals", () => {
  it.each([
    [
      "no primary pick",
      0,
      { ban_champ: "Zed" },
      { solo: true, flex: true },
      "Pick a primary champion before starting.",
    ],
    [
      "a ranked queue without a primary ban",
      0,
      { pick_champ: "Ahri", ban_backup: "Zed" },
      { solo: true, flex: true },
      "Choose a primary ban before starting this mode.",
    ],
    [
      "Ranked Flex reported down",
      1,
      { pick_champ: "Ahri", ban_champ: "Zed" },
      { solo: true, flex: false },
      "Ranked Flex is down in League right now. Pick another mode or try again later.",
    ],
  ])("%s is refused without calling the engine", async (_, idx, choices, ranked, message) => {
    plan(idx, choices);
    lcuStore.getState().setRankedStatus({ ...ranked, checked: true });
    await toggleAutomation();
    expect(status()).toEqual({ running: false, message, phase: "error" });
    expect(statusStore.getState().running).toBe(false);
    expect(native.names()).toEqual([]);
  });
});

describe("start and stop", () => {
  it("a ranked start sends the plan and options, reports the start and remembers the match", async () => {
    plan(0, { pick_champ: "Ahri", pick_backup: "Lux", ban_champ: "Zed", ban_third: "Yone" });
    setAutomationOptions({
      autoAccept: true,
      acceptMode: "slow",
      playAgain: true,
      autoLockDelay: 4,
    });
    const started = toggleAutomation();
    expect(status()).toEqual({ running: true, message: "Starting...", phase: "connecting" });
    await started;

    expect(callsOf(native, "start_automation")).toEqual([
      {
        queueId: 420,
        pickChamp: "Ahri",
        pickChampBackup: "Lux",
        pickChampThird: "",
        banChamp: "Zed",
        banChampBackup: "",
        banChampThird: "Yone",
        autoAccept: true,
        acceptMode: "slow",
        playAgain: true,
        autoLockDelay: 4,
      },
    ]);
    expect(page.smartBan).toEqual([
      {
        eventType: "automation_started",
        fields: { pickChampion: "Ahri", banChampion: "Zed", source: "draft_plan" },
      },
    ]);
    expect(statusStore.getState().running).toBe(true);
    expect(automationStore.getState().pendingMatch).toMatchObject({
      queueId: 420,
      pick: "Ahri",
      ban: "Zed",
    });
  });

  it("a Co-op queue starts without bans and locks at once whatever the delay", async () => {
    plan(4, { pick_champ: "Annie", ban_champ: "Zed", ban_backup: "Yasuo" });
    setAutomationOptions({ autoLockDelay: 7 });
    await toggleAutomation();
    expect(callsOf(native, "start_automation")[0]).toMatchObject({
      queueId: 33,
      banChamp: "",
      banChampBackup: "",
      banChampThird: "",
      autoLockDelay: 0,
    });
    expect(page.smartBan[0]?.fields.banChampion).toBe("");
    expect(automationStore.getState().pendingMatch).toBeNull();
  });

  it("a failed start shows the error and clears the running flag", async () => {
    native.handle("command", "start_automation", () => {
      throw new Error("bridge closed");
    });
    plan(4, { pick_champ: "Annie" });
    await toggleAutomation();
    expect(status()).toEqual({ running: false, message: "Error: bridge closed", phase: "error" });
    expect(statusStore.getState().running).toBe(false);
    expect(page.smartBan).toEqual([]);
  });

  it("stop clears the run; a failed stop leaves the page as it was", async () => {
    plan(0, { pick_champ: "Ahri", ban_champ: "Zed" });
    await toggleAutomation();
    native.handle("command", "stop_automation", () => {
      throw new Error("no answer");
    });
    await toggleAutomation();
    expect(statusStore.getState().running).toBe(true);
    expect(status().message).toBe("Starting...");

    native.handle("command", "stop_automation", () => null);
    await toggleAutomation();
    expect(status()).toEqual({ running: false, message: "Stopped.", phase: "idle" });
    expect(statusStore.getState().running).toBe(false);
    expect(automationStore.getState().pendingMatch).toBeNull();
  });

  it("ignores a second press while the start is still on its way", async () => {
    plan(4, { pick_champ: "Annie" });
    const first = toggleAutomation();
    await toggleAutomation();
    await first;
    expect(native.names()).toEqual(["start_automation"]);
    expect(statusStore.getState().running).toBe(true);
  });

  it("empties the log at start only when the Debug Log asks for it", async () => {
    plan(4, { pick_champ: "Annie" });
    statusStore.getState().receive({ running: false, message: "old", phase: "idle" }, 0);
    await toggleAutomation();
    expect(statusStore.getState().entries).toHaveLength(1);

    await toggleAutomation(); // stop
    automationStore.setState({ clearLogOnStart: true });
    await toggleAutomation();
    expect(statusStore.getState().entries).toEqual([]);
  });
});

describe("status events", () => {
  it("become the status and drive the running flag", () => {
    receiveStatus({ running: true, message: "In queue", phase: "queue" });
    expect(statusStore.getState().running).toBe(true);
    receiveStatus({ running: false, message: "Stopped.", phase: "idle" });
    expect(statusStore.getState().running).toBe(false);
    expect(status()).toEqual({ running: false, message: "Stopped.", phase: "idle" });
  });

  it("hand the previous phase to the sound trigger, and nothing when sounds are off", () => {
    receiveStatus({ running: true, message: "Ready check!", phase: "readycheck" });
    receiveStatus({ running: true, message: "Accepted", phase: "readycheck" });
    setAutomationOptions({ soundEffects: false });
    receiveStatus({ running: true, message: "Ban lock result: true", phase: "champselect" });
    expect(page.sounds).toEqual([
      { previousPhase: "idle", message: "Ready check!", phase: "readycheck" },
      { previousPhase: "readycheck", message: "Accepted", phase: "readycheck" },
    ]);
  });

  it("ignore a payload without the status members", () => {
    receiveStatus({ message: 3 });
    receiveStatus(null);
    expect(status().message).toBe("Ready. Configure and press Start.");
  });
});

describe("live choice updates", () => {
  it("send all six choices on each change while running, and nothing while idle", async () => {
    plan(4, { pick_champ: "Annie", pick_backup: "Lux", ban_champ: "Zed" });
    draftStore.getState().setChoice("pick_third", "Ahri"); // idle: not sent
    await toggleAutomation();
    draftStore.getState().setChoice("pick_backup", "");
    await Promise.resolve();

    expect(callsOf(native, "update_automation_champions")).toEqual([
      {
        pickChamp: "Annie",
        pickChampBackup: "",
        pickChampThird: "Ahri",
        banChamp: "Zed",
        banChampBackup: "",
        banChampThird: "",
      },
    ]);
  });

  it("send one update for a queue change that loads the queue's bound profile", async () => {
    draftStore.setState({
      gameModeIdx: 0,
      profiles: [
        { ...defaultProfile(), id: "a", name: "A", pick_champ: "Ahri", ban_champ: "Zed" },
        { ...defaultProfile(), id: "b", name: "B", pick_champ: "Lux", ban_champ: "Yone" },
      ],
      activeProfileId: "a",
      queueProfileMap: { "400": "b" },
    });
    await toggleAutomation();
    profileActions.chooseQueue(2);
    expect(callsOf(native, "update_automation_champions")).toEqual([
      {
        pickChamp: "Lux",
        pickChampBackup: "",
        pickChampThird: "",
        banChamp: "",
        banChampBackup: "",
        banChampThird: "",
      },
    ]);
  });

  it("do not send a queue change that leaves the choices as they are", async () => {
    plan(4, { pick_champ: "Annie" });
    await toggleAutomation();
    draftStore.getState().setGameModeIdx(5);
    expect(callsOf(native, "update_automation_champions")).toEqual([]);
  });
});
