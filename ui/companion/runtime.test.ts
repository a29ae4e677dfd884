import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { TestTransport } from "../bridge/test-transport";
import { automationStore } from "../state/automation";
import { freshPage, testServices } from "../testing/page";
import { storage } from "../storage/local";
import { lcuStore } from "../state/lcu";
import { preferencesStore } from "../state/settings";
import { checkPostGame, startCompanion } from "./runtime";

const kStart = 1_700_000_000_000;
let native: TestTransport;

beforeEach(() => {
  ({ native } = freshPage());
  automationStore.setState({
    pendingMatch: { startedAt: kStart, queueId: 420, pick: "Ahri", ban: "Zed" },
  });
});

const game = (gameId: number) => ({
  game_id: gameId,
  game_creation: kStart + 1000,
  queue_id: 420,
  champion_id: 103,
  champion_name: "Ahri",
  result: "loss",
});

describe("post-game check", () => {
  it("reports a finished game once and records it", async () => {
    native.handle("command", "get_latest_completed_match_result", () => game(9001));
    const { services, recorded } = testServices();
    await checkPostGame(services);
    expect(recorded.smartBan.map((e) => [e.eventType, e.fields.gameId])).toEqual([
      ["match_result", 9001],
    ]);
    expect(storage.smartBanRecordedMatches.get()).toEqual(["9001"]);
    expect(automationStore.getState().pendingMatch).toBeNull();
  });

  it("ends the pending match without a report for a game reported before", async () => {
    storage.smartBanRecordedMatches.set(["9001"]);
    native.handle("command", "get_latest_completed_match_result", () => game(9001));
    const { services, recorded } = testServices();
    await checkPostGame(services);
    expect(recorded.smartBan).toEqual([]);
    expect(automationStore.getState().pendingMatch).toBeNull();
  });

  it("keeps waiting while the client has no finished game or the call fails", async () => {
    const { services, recorded } = testServices();
    native.handle("command", "get_latest_completed_match_result", () => null);
    await checkPostGame(services);
    native.handle("command", "get_latest_completed_match_result", () => {
      throw new Error("no client");
    });
    await checkPostGame(services);
    expect(recorded.smartBan).toEqual([]);
    expect(automationStore.getState().pendingMatch).not.toBeNull();
  });
});

describe("post-game lookups", () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ["analytics on", "true", 1],
    ["analytics off", "false", 0],
  ])("with %s the client is asked %i times in 15 s", async (_, setting, lookups) => {
    vi.useFakeTimers();
    preferencesStore.setState({ contributeAnalytics: setting === "true" });
    lcuStore.setState({ lcuConnected: true });
    native.handle("command", "get_latest_completed_match_result", () => null);
    const { services } = testServices();
    const stop = startCompanion(services);
    await vi.advanceTimersByTimeAsync(15_000);
    stop();
    const asked = native.requests.filter((r) => r.name === "get_latest_completed_match_result");
    expect(asked).toHaveLength(lookups);
  });
});
