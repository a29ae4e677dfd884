import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import type { RankedQueueStatus, RiotProfile } from "../bridge";

export interface LcuCheck {
  connected: boolean;
  latencyMs: number | null; // duration of the call when connected
}

export const kRankedUnknown: RankedQueueStatus = { solo: null, flex: null, checked: false };

// What the League client poll last learned; several screens share it.
export interface LcuStore {
  lcuConnected: boolean;
  lcuLatency: number | null; // milliseconds of the last successful check
  checked: boolean; // at least one answer has arrived
  riotProfile: RiotProfile | null;
  rankedStatus: RankedQueueStatus;
  applyCheck(check: LcuCheck): void;
  setRiotProfile(profile: RiotProfile | null): void;
  setRankedStatus(status: RankedQueueStatus): void;
}

export const lcuStore = createStore<LcuStore>()((set) => ({
  lcuConnected: false,
  lcuLatency: null,
  checked: false,
  riotProfile: null,
  rankedStatus: kRankedUnknown,
  applyCheck: ({ connected, latencyMs }) =>
    set({ lcuConnected: connected, lcuLatency: connected ? latencyMs : null, checked: true }),
  setRiotProfile: (riotProfile) => set({ riotProfile }),
  setRankedStatus: (rankedStatus) => set({ rankedStatus }),
}));

export function useLcu<T>(select: (state: LcuStore) => T): T {
  return useStore(lcuStore, select);
}
