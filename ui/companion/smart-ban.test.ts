import { describe, expect, it } from "vitest";

import type { MatchResult } from "../bridge";
import type { PendingMatch } from "../state/automation";
import { defaultProfile } from "../state/draft";
import { riotProfile } from "../testing/page";
import {
  pageSmartBanSink,
  postGameDecision,
  smartBanRecord,
  withRecordedGame,
  type SmartBanContext,
  type SmartBanRecord,
} from "./smart-ban";

const kStart = 1_700_000_000_000;
const pending: PendingMatch = { startedAt: kStart, queueId: 420, pick: "Ahri", ban: "Zed" };
const game = (over: Partial<MatchResult>): MatchResult => ({
  game_id: 77,
  game_creation: kStart + 60_000,
  queue_id: 420,
  champion_id: 103,
  champion_name: "Ahri",
  result: "win",
  ...over,
});

describe("post-game result", () => {
  it.each([
    ["no game", null, "wait"],
    ["a game without ID", game({ game_id: 0 }), "wait"],
    ["a game from before the session", game({ game_creation: kStart - 31 * 60_000 }), "wait"],
    ["a game of another queue", game({ queue_id: 440 }), "wait"],
    ["a game just inside the 30 minutes", game({ game_creation: kStart - 29 * 60_000 }), "report"],
    ["a game without a queue", game({ queue_id: 0 }), "report"],
    ["a game reported before", game({ game_id: 5 }), "forget"],
  ])("%s: %s", (_, latest, kind) => {
    expect(postGameDecision(pending, latest, ["5"]).kind).toBe(kind);
  });

  it("reports the game's own values over the pending ones", () => {
    const decision = postGameDecision(pending, game({ champion_name: "", queue_id: 0 }), []);
    expect(decision).toEqual({
      kind: "report",
      gameId: "77",
      event: {
        eventType: "match_result",
        fields: {
          gameId: 77,
          gameCreation: kStart + 60_000,
          queueId: 420,
          pickChampion: "Ahri",
          banChampion: "Zed",
          result: "win",
          source: "lcu_post_game",
        },
      },
    });
  });

  it("keeps the newest 60 recorded games", () => {
    const ids = Array.from({ length: 60 }, (_, i) => String(i));
    const next = withRecordedGame(ids, "new");
    expect(next).toHaveLength(60);
    expect(next[0]).toBe("1");
    expect(next.at(-1)).toBe("new");
  });
});

describe("smart-ban events", () => {
  const context = (over: Partial<SmartBanContext> = {}): SmartBanContext => ({
    analyticsEnabled: true,
    session: { idToken: "tok", uid: "u1" },
    deviceId: "dev_1",
    draft: {
      gameModeIdx: 1,
      activeProfileId: "default",
      profiles: [{ ...defaultProfile(), pick_backup: "Lux", ban_backup: "Zed", ban_third: "Yone" }],
    },
    selfRegion: "euw1",
    riotProfile: riotProfile({
      solo: { tier: "GOLD", division: "II", league_points: 45, wins: 3, losses: 2 },
    }),
    appVersion: "1.2.3",
    ...over,
  });

  it("lays the event's fields over the base fields", () => {
    const record = smartBanRecord(
      { eventType: "suggested_ban_accepted", fields: { banChampion: "Vex", source: "Manual ban" } },
      context(),
    );
    expect(record).toEqual({
      idToken: "tok",
      uid: "u1",
      anonymousId: "dev_1",
      eventType: "suggested_ban_accepted",
      analyticsEnabled: true,
      payload: {
        queueId: 440,
        queueLabel: "Ranked Flex",
        pickChampion: "Lux",
        pickBackup: "Lux",
        banChampion: "Vex",
        region: "euw1",
        rank: "Gold II - 45 LP",
        appVersion: "1.2.3",
        source: "Manual ban",
      },
    });
  });

  it("uses an empty rank without a profile", () => {
    const record = smartBanRecord(
      { eventType: "automation_started", fields: { banChampion: "", source: "draft_plan" } },
      context({ riotProfile: null }),
    );
    expect(record?.payload["rank"]).toBe("");
  });

  it("sends nothing at all while analytics is off", () => {
    const sent: SmartBanRecord[] = [];
    const sink = pageSmartBanSink({
      record: async (args) => void sent.push(args),
      context: () => context({ analyticsEnabled: false }),
    });
    sink({ eventType: "manual_ban_selected", fields: { banChampion: "Zed", source: "ban" } });
    expect(sent).toEqual([]);
  });

  it("ignores a failed send", async () => {
    const sink = pageSmartBanSink({
      record: () => Promise.reject(new Error("offline")),
      context: () => context(),
    });
    expect(() =>
      sink({ eventType: "manual_ban_selected", fields: { banChampion: "Zed", source: "ban" } }),
    ).not.toThrow();
  });
});
