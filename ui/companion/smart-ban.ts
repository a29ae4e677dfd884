import type { MatchResult, RiotProfile } from "../bridge";
import type { PendingMatch } from "../state/automation";
import type { SmartBanEvent } from "../services/smart-ban-events";
import { activeProfile, queueAt, type DraftState } from "../state/draft";
import type { Session } from "../state/session";
import { rankText } from "../lib/rank-text";

// Anonymous smart-ban analytics: every event carries the base fields of the current plan, laid
// under its own fields, and is sent only while the player allows it.

export interface SmartBanContext {
  analyticsEnabled: boolean;
  session: Pick<Session, "idToken" | "uid">;
  deviceId: string; // the device ID, or the stored one, or ""
  draft: Pick<DraftState, "gameModeIdx" | "profiles" | "activeProfileId">;
  selfRegion: string;
  riotProfile: RiotProfile | null;
  appVersion: string;
}

export interface SmartBanRecord {
  idToken: string;
  uid: string;
  anonymousId: string;
  eventType: string;
  analyticsEnabled: true;
  payload: Record<string, unknown>;
}

export function baseFields(context: SmartBanContext): Record<string, string | number> {
  const queue = queueAt(context.draft.gameModeIdx);
  const plan = activeProfile(context.draft);
  return {
    queueId: queue.queueId,
    queueLabel: queue.label,
    pickChampion: plan.pick_champ || plan.pick_backup,
    pickBackup: plan.pick_backup,
    banChampion: plan.ban_champ || plan.ban_backup || plan.ban_third,
    region: context.selfRegion,
    rank: context.riotProfile ? rankText(context.riotProfile.solo) : "",
    appVersion: context.appVersion,
  };
}

// The command's arguments for one event, or null when analytics is off (nothing is sent then).
export function smartBanRecord(
  event: SmartBanEvent,
  context: SmartBanContext,
): SmartBanRecord | null {
  if (!context.analyticsEnabled) return null;
  const own = Object.fromEntries(Object.entries(event.fields).filter(([, v]) => v !== undefined));
  return {
    idToken: context.session.idToken,
    uid: context.session.uid,
    anonymousId: context.deviceId,
    eventType: event.eventType,
    analyticsEnabled: true,
    payload: { ...baseFields(context), ...own },
  };
}

export const kPostGameSpacingMs = 15_000;
// A game created this long before the automation started belongs to an earlier session.
export const kPostGameWindowMs = 30 * 60_000;

export type PostGameDecision =
  | { kind: "wait" } // nothing to report yet
  | { kind: "forget" } // the game was reported before: the pending match is over
  | { kind: "report"; gameId: string; event: SmartBanEvent };

// Matches the latest finished game to the pending match.
export function postGameDecision(
  pending: PendingMatch,
  game: MatchResult | null,
  recorded: readonly string[],
): PostGameDecision {
  if (!game || !game.game_id || !game.game_creation) return { kind: "wait" };
  const gameId = String(game.game_id);
  if (recorded.includes(gameId)) return { kind: "forget" };
  if (game.game_creation < pending.startedAt - kPostGameWindowMs) return { kind: "wait" };
  if (game.queue_id && pending.queueId && game.queue_id !== pending.queueId) {
    return { kind: "wait" };
  }
  return {
    kind: "report",
    gameId,
    event: {
      eventType: "match_result",
      fields: {
        gameId: game.game_id,
        gameCreation: game.game_creation,
        queueId: game.queue_id || pending.queueId,
        pickChampion: game.champion_name || pending.pick,
        banChampion: pending.ban,
        result: game.result,
        source: "lcu_post_game",
      },
    },
  };
}

export const kRecordedGamesLimit = 60;

export function withRecordedGame(recorded: readonly string[], gameId: string): string[] {
  return [...recorded.filter((id) => id !== gameId), gameId].slice(-kRecordedGamesLimit);
}

// The page's sink: the context is read when each event happens, and the send is not awaited.
export function pageSmartBanSink(deps: {
  record(args: SmartBanRecord): Promise<unknown>;
  context(): SmartBanContext;
}): (event: SmartBanEvent) => void {
  return (event) => {
    const args = smartBanRecord(event, deps.context());
    if (args) deps.record(args).catch(() => {});
  };
}
