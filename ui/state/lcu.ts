import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import type { LcuCheck } from "../shell/lcu-poll";

export interface LcuStore {
  lcuConnected: boolean;
  lcuLatency: number | null; // milliseconds of the last successful check
  checked: boolean; // at least one answer has arrived
  applyCheck(check: LcuCheck): void;
}

export const lcuStore = createStore<LcuStore>()((set) => ({
  lcuConnected: false,
  lcuLatency: null,
  checked: false,
  applyCheck: ({ connected, latencyMs }) =>
    set({ lcuConnected: connected, lcuLatency: connected ? latencyMs : null, checked: true }),
}));

export function useLcu<T>(select: (state: LcuStore) => T): T {
  return useStore(lcuStore, select);
}
