import { automationStore } from "../state/automation";
import type { SmartBanSink } from "../services/smart-ban-events";
import { onRiotKeyUpdated } from "../lib/riot-key-updated";
import type { Services } from "../services/services";
import { appStore } from "../state/app";
import { draftStore } from "../state/draft";
import { lcuStore } from "../state/lcu";
import { sessionStore } from "../state/session";
import { preferencesStore } from "../state/settings";
import { storage } from "../storage/local";
import { clearAnalysisMessages } from "./analysis";
import { dodgeTimerStore } from "./dodge-timer";
import {
  kPostGameSpacingMs,
  pageSmartBanSink,
  postGameDecision,
  withRecordedGame,
  type SmartBanContext,
} from "./smart-ban";

// What the smart-ban events are sent with, read at the moment of each event.
export function pageSmartBanContext(): SmartBanContext {
  const app = appStore.getState();
  return {
    analyticsEnabled: preferencesStore.getState().contributeAnalytics,
    session: sessionStore.getState().session,
    deviceId: app.deviceBan.deviceId || storage.deviceId.get() || "",
    draft: draftStore.getState(),
    selfRegion: app.selfRegion,
    riotProfile: lcuStore.getState().riotProfile,
    appVersion: app.appVersion,
  };
}

export function createPageSmartBanSink(commands: Services["commands"]): SmartBanSink {
  return pageSmartBanSink({
    record: (args) => commands.recordSmartBanEvent(args),
    context: pageSmartBanContext,
  });
}

// One post-game check: reports the pending match's result once the client has it.
export async function checkPostGame(
  services: Pick<Services, "commands" | "smartBan">,
  isCancelled: () => boolean = () => false,
): Promise<void> {
  const pending = automationStore.getState().pendingMatch;
  if (!pending || pending.pick === "" || pending.ban === "") return;
  let game;
  try {
    game = await services.commands.getLatestCompletedMatchResult();
  } catch {
    return;
  }
  if (isCancelled() || automationStore.getState().pendingMatch !== pending) return;
  const recorded = storage.smartBanRecordedMatches.get();
  const decision = postGameDecision(pending, game, recorded);
  if (decision.kind === "wait") return;
  automationStore.setState({ pendingMatch: null });
  if (decision.kind === "forget") return;
  storage.smartBanRecordedMatches.set(withRecordedGame(recorded, decision.gameId));
  services.smartBan(decision.event);
}

// The companion views' page-lifetime work: the manual dodge timer restored and counted down,
// the post-game lookup while analytics is on, and the analysis messages dropped on a new Riot
// key (the leaderboard's own reaction is community/runtime.ts).
export function startCompanion(services: Services): () => void {
  const { timers } = services;
  let cancelled = false;
  dodgeTimerStore.getState().restore(services.clock());
  const tick = timers.setInterval(() => dodgeTimerStore.getState().tick(), 1000);

  // Spaced by the time of the last lookup as well as by the interval, so that runs that overlap
  // (a slow client) cannot report the same game twice. Interval callbacks may come a little
  // early after a late one; the slack keeps such a run from being skipped.
  const kSlackMs = 1000;
  let lastLookup = -Infinity;
  const postGame = timers.setInterval(() => {
    if (!lcuStore.getState().lcuConnected || !preferencesStore.getState().contributeAnalytics)
      return;
    const pending = automationStore.getState().pendingMatch;
    if (!pending || pending.pick === "" || pending.ban === "") return;
    const now = services.now();
    if (now - lastLookup < kPostGameSpacingMs - kSlackMs) return;
    lastLookup = now;
    void checkPostGame(services, () => cancelled);
  }, kPostGameSpacingMs);

  const stopKeyUpdated = onRiotKeyUpdated(() => clearAnalysisMessages());

  return () => {
    cancelled = true;
    timers.clearInterval(tick);
    timers.clearInterval(postGame);
    stopKeyUpdated();
  };
}
