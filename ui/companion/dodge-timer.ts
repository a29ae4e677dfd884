import { createStore } from "zustand/vanilla";

import type { DodgePenalty } from "../bridge";

// The matchmaking-dodge timer. The League client poll hands it every penalty answer; the timer
// display and the manual timer build on the latest one.
export interface DodgeTimerStore {
  penalty: DodgePenalty | null;
  receivedAt: number | null; // epoch ms of the answer, to count the remaining seconds down
  receive(penalty: DodgePenalty, at: number): void;
}

export const dodgeTimerStore = createStore<DodgeTimerStore>()((set) => ({
  penalty: null,
  receivedAt: null,
  receive: (penalty, receivedAt) => set({ penalty, receivedAt }),
}));
