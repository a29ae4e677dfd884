import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { smartBanEvents } from "../services/smart-ban-events";
import type { Services } from "../services/services";
import { appStore } from "../state/app";
import { activeProfile, draftStore } from "../state/draft";
import { isSignedIn, sessionStore } from "../state/session";
import { storage } from "../storage/local";
import { chipTargetSlot, threatTargetSlot, type BanSlot, type Threat } from "./suggestions";

// The player's own match history turned into bans: the personal ban list (threats with their
// status line) and the match analysis (win-rate badges and the top-threats popover). Both live
// for the page load; a new analysis replaces the last.

export interface AnalysisWinRate {
  wins: number;
  games: number;
}

export interface TopThreat {
  champion: string;
  games: number;
  winRate: number; // 0–1
}

export interface AnalysisState {
  threats: Threat[];
  gamesAnalyzed: number;
  banListMessage: string;
  banListRunning: boolean;
  winRates: Record<string, AnalysisWinRate>;
  topThreats: TopThreat[];
  analysisRunning: boolean;
  analysisError: string;
  popoverOpen: boolean;
}

export const analysisStore = createStore<AnalysisState>()(() => ({
  threats: [],
  gamesAnalyzed: 0,
  banListMessage: "",
  banListRunning: false,
  winRates: {},
  topThreats: [],
  analysisRunning: false,
  analysisError: "",
  popoverOpen: false,
}));

export function useAnalysis<T>(select: (state: AnalysisState) => T): T {
  return useStore(analysisStore, select);
}

type AnalysisServices = Pick<Services, "commands" | "smartBan">;

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function currentPicks() {
  const plan = activeProfile(draftStore.getState());
  return { pick: plan.pick_champ, backup: plan.pick_backup };
}

function suggestionArgs(idToken: string) {
  const { riotName, riotTag, selfRegion } = appStore.getState();
  const { pick, backup } = currentPicks();
  return {
    summonerName: riotName.trim(),
    tagLine: riotTag.trim() || "NA1",
    region: selfRegion,
    pickChamp: pick,
    pickBackup: backup,
    idToken,
  };
}

// The Riot ID that produced an answer is kept for the next page load.
function storeRiotId(): void {
  const { riotName, riotTag, selfRegion } = appStore.getState();
  storage.summonerName.set(riotName.trim());
  storage.tagLine.set(riotTag.trim());
  storage.selfRegion.set(selfRegion);
}

function sendAnalysisEvent(services: AnalysisServices, banChampion: string, source: string) {
  const { pick, backup } = currentPicks();
  smartBanEvents.send(services.smartBan, {
    eventType: "smart_ban_analysis",
    fields: { pickChampion: pick || backup, banChampion, source },
  });
}

// The refusals of the two analyses, each naming what was missing.
const kRefusals = {
  banListName: "Enter your Riot name first.",
  banListPick: "Set a pick first.",
  analysisName: "Enter your Riot ID above first.",
  analysisPick: "Select a primary or backup champion first.",
} as const;

export interface AnalysisInputs {
  riotName: string;
  hasPick: boolean;
}

// A refusal says what was missing; once the player has supplied it the refusal no longer holds
// and is not shown (the message itself stays until the next run replaces it). Any other message
// is shown as it is.
export function shownMessage(message: string, inputs: AnalysisInputs): string {
  const named = inputs.riotName.trim() !== "";
  if ((message === kRefusals.banListName || message === kRefusals.analysisName) && named) return "";
  if ((message === kRefusals.banListPick || message === kRefusals.analysisPick) && inputs.hasPick)
    return "";
  return message;
}

export async function buildPersonalBanList(services: AnalysisServices): Promise<void> {
  const { session } = sessionStore.getState();
  if (!isSignedIn(session) || appStore.getState().riotName.trim() === "") {
    analysisStore.setState({ banListMessage: kRefusals.banListName });
    return;
  }
  const { pick, backup } = currentPicks();
  if (pick === "" && backup === "") {
    analysisStore.setState({ banListMessage: kRefusals.banListPick });
    return;
  }
  analysisStore.setState({
    banListRunning: true,
    banListMessage: "Fetching match history...",
    threats: [],
  });
  try {
    const answer = await services.commands.getBanSuggestions(suggestionArgs(session.idToken));
    if (answer.success) {
      analysisStore.setState({
        threats: answer.suggestions,
        gamesAnalyzed: answer.games_analyzed,
        banListMessage: answer.message,
      });
      const first = answer.suggestions[0];
      if (first) sendAnalysisEvent(services, first.champion, "personal_ban_list");
      storeRiotId();
    } else {
      analysisStore.setState({ banListMessage: answer.message });
    }
  } catch (error) {
    analysisStore.setState({ banListMessage: `Error: ${errorText(error)}` });
  } finally {
    analysisStore.setState({ banListRunning: false });
  }
}

export async function runMatchAnalysis(services: AnalysisServices): Promise<void> {
  const { session } = sessionStore.getState();
  if (session.idToken === "") return;
  if (appStore.getState().riotName.trim() === "") {
    analysisStore.setState({ analysisError: kRefusals.analysisName });
    return;
  }
  const { pick, backup } = currentPicks();
  if (pick === "" && backup === "") {
    analysisStore.setState({ analysisError: kRefusals.analysisPick });
    return;
  }
  analysisStore.setState({ analysisRunning: true, analysisError: "" });
  try {
    const answer = await services.commands.getBanSuggestions(suggestionArgs(session.idToken));
    const first = answer.suggestions[0];
    if (answer.success && first) {
      const winRates: Record<string, AnalysisWinRate> = {};
      for (const s of answer.suggestions) {
        winRates[s.champion] = { wins: Math.round(s.win_rate * s.games_vs), games: s.games_vs };
      }
      analysisStore.setState({
        winRates,
        topThreats: answer.suggestions
          .slice(0, 5)
          .map((s) => ({ champion: s.champion, games: s.games_vs, winRate: s.win_rate })),
        popoverOpen: true,
      });
      sendAnalysisEvent(services, first.champion, "match_history");
      storeRiotId();
    } else if (answer.success) {
      analysisStore.setState({
        analysisError: "No match data found. Check your Riot ID and region.",
      });
    } else {
      analysisStore.setState({ analysisError: answer.message || "Failed to fetch data." });
    }
  } catch (error) {
    analysisStore.setState({ analysisError: `Error: ${errorText(error)}` });
  } finally {
    analysisStore.setState({ analysisRunning: false });
  }
}

function banSlots(): Record<BanSlot, string> {
  const plan = activeProfile(draftStore.getState());
  return { ban_champ: plan.ban_champ, ban_backup: plan.ban_backup, ban_third: plan.ban_third };
}

// A suggested chip: the event first, then the first empty ban slot (none when all are full).
export function acceptChip(services: AnalysisServices, champion: string, reason: string): void {
  smartBanEvents.send(services.smartBan, {
    eventType: "suggested_ban_accepted",
    fields: { banChampion: champion, source: reason },
  });
  const slot = chipTargetSlot(banSlots());
  if (slot) draftStore.getState().setChoice(slot, champion);
}

// A threat row of the personal ban list: the primary ban, else the backup ban.
export function acceptThreat(services: AnalysisServices, champion: string): void {
  smartBanEvents.send(services.smartBan, {
    eventType: "suggested_ban_accepted",
    fields: { banChampion: champion, source: "personal_ban_list" },
  });
  const slot = threatTargetSlot(banSlots());
  if (slot) draftStore.getState().setChoice(slot, champion);
}

// A new Riot key may fix what failed for lack of one.
export function clearAnalysisMessages(): void {
  analysisStore.setState({ banListMessage: "", analysisError: "" });
}
