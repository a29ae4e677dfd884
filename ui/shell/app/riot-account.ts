import type { RiotProfile } from "../../bridge";
import { browserTimers, type Timers } from "../../lib/periodic";
import {
  accountDraftValues,
  draftStore,
  parseAccountDraftValues,
  queueAt,
  type AccountDraftValues,
  type DraftState,
} from "../../state/draft";
import { setupStore } from "../../state/setup";
import { storage } from "../../storage/local";

export const kAccountSettingsWriteDelayMs = 300;

// Riot ID prefill: the first profile with a game name fills an empty Riot ID.
export function riotIdPrefill(
  profile: RiotProfile | null,
  riotName: string,
): { name: string; tag?: string; region?: string } | null {
  if (!profile || profile.game_name === "" || riotName !== "") return null;
  const prefill: { name: string; tag?: string; region?: string } = { name: profile.game_name };
  if (profile.tag_line) prefill.tag = profile.tag_line;
  if (profile.region) prefill.region = profile.region;
  return prefill;
}

export interface RiotAccountDeps {
  readStored(puuid: string): Record<string, unknown> | null;
  writeStored(puuid: string, values: AccountDraftValues): void;
  isSetupComplete(puuid: string): boolean;
  restoreDraft(values: Partial<AccountDraftValues>): void;
  currentDraft(): DraftState;
  setSetupDone(done: boolean): void;
  openSetupByItself(queueHasBans: boolean): void;
}

const sameValues = (a: AccountDraftValues, b: AccountDraftValues) =>
  a.profiles === b.profiles &&
  a.activeProfileId === b.activeProfileId &&
  a.gameModeIdx === b.gameModeIdx &&
  a.roleProfiles === b.roleProfiles &&
  a.queueProfileMap === b.queueProfileMap;

// Follows the Riot account signed in to the League client. Each account keeps its own draft
// values: a new puuid restores that account's values, and later changes are written back to it
// 300 ms after the last one.
export function createRiotAccountTracker(deps: RiotAccountDeps, timers: Timers = browserTimers) {
  let current: string | null = null;
  let pending: unknown = null;
  let last = accountDraftValues(deps.currentDraft());

  const flush = () => {
    if (pending === null) return;
    timers.clearTimeout(pending);
    pending = null;
    if (current) deps.writeStored(current, accountDraftValues(deps.currentDraft()));
  };

  return {
    get currentPuuid(): string | null {
      return current;
    },
    profileSeen(profile: RiotProfile | null): void {
      const puuid = profile?.puuid ?? "";
      if (puuid === "" || puuid === current) return;
      // A change made just before the switch still belongs to the previous account.
      flush();
      current = puuid;
      const stored = deps.readStored(puuid);
      if (stored) deps.restoreDraft(parseAccountDraftValues(stored));
      last = accountDraftValues(deps.currentDraft());
      const done = deps.isSetupComplete(puuid);
      deps.setSetupDone(done);
      if (!done) deps.openSetupByItself(queueAt(deps.currentDraft().gameModeIdx).hasBans);
    },
    // Called on every draft change; only the five account values count.
    draftChanged(): void {
      const values = accountDraftValues(deps.currentDraft());
      if (sameValues(values, last)) return;
      last = values;
      if (!current) return;
      if (pending !== null) timers.clearTimeout(pending);
      pending = timers.setTimeout(() => {
        pending = null;
        if (current) deps.writeStored(current, accountDraftValues(deps.currentDraft()));
      }, kAccountSettingsWriteDelayMs);
    },
    // Teardown keeps what was changed: a pending write is done now rather than lost.
    stop(): void {
      flush();
    },
  };
}

// The tracker over the page's own stores and local storage.
export function createPageRiotAccountTracker(timers: Timers = browserTimers) {
  return createRiotAccountTracker(
    {
      readStored: (puuid) => storage.riotAccountSettings.get(puuid),
      writeStored: (puuid, values) => storage.riotAccountSettings.set(puuid, values),
      isSetupComplete: (puuid) => storage.setupComplete.get(puuid),
      restoreDraft: (values) => draftStore.getState().restore(values),
      currentDraft: () => draftStore.getState(),
      setSetupDone: (done) => setupStore.getState().accountSetupDone(done),
      openSetupByItself: (hasBans) => setupStore.getState().openByItself(hasBans),
    },
    timers,
  );
}
