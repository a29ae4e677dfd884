import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

// First-run setup. `dismissed` and `openedByItself` last for one page load; `setupDone` is kept
// per Riot account and for the guest in local storage (restored by boot and the account switch,
// written from `finishedFor`).
export interface SetupState {
  setupOpen: boolean;
  setupDone: boolean;
  dismissed: boolean;
  openedByItself: boolean;
  // Why the open setup is open: by itself (boot or a new Riot account) or at the user's asking.
  openedBy: "itself" | "user" | null;
  banStep: boolean; // whether the setup shows the ban step
}

export const kInitialSetup: SetupState = {
  setupOpen: false,
  setupDone: false,
  dismissed: false,
  openedByItself: false,
  openedBy: null,
  banStep: false,
};

// `force` is the "Setup" buttons: they open setup even after it was dismissed in this run.
export function openSetup(state: SetupState, force: boolean, queueHasBans: boolean): SetupState {
  if (state.setupOpen) return state;
  if (!force && state.dismissed) return state;
  return {
    ...state,
    dismissed: force ? false : state.dismissed,
    banStep: queueHasBans,
    setupOpen: true,
    openedBy: "user",
  };
}

export function mayOpenByItself(state: SetupState): boolean {
  return !state.setupOpen && !state.setupDone && !state.dismissed && !state.openedByItself;
}

export function openSetupByItself(state: SetupState, queueHasBans: boolean): SetupState {
  if (!mayOpenByItself(state)) return state;
  return { ...openSetup(state, false, queueHasBans), openedByItself: true, openedBy: "itself" };
}

export function closeSetup(state: SetupState): SetupState {
  return { ...state, dismissed: true, setupOpen: false, banStep: false, openedBy: null };
}

// The detected Riot account decides whether setup is done. Boot opens setup by itself 120 ms in,
// before the client has named the account; an account that already finished setup must not be
// left facing it on every start, so a setup that opened by itself is withdrawn then. One the user
// opened stays.
export function applyAccountSetupDone(state: SetupState, done: boolean): SetupState {
  if (done && state.setupOpen && state.openedBy === "itself") {
    return { ...state, setupDone: true, setupOpen: false, banStep: false, openedBy: null };
  }
  return { ...state, setupDone: done };
}

export interface FinishInputs {
  lcuConnected: boolean;
  primaryPick: string;
  primaryBan: string;
  banStep: boolean;
}

export function canFinishSetup({ lcuConnected, primaryPick, primaryBan, banStep }: FinishInputs) {
  return lcuConnected && primaryPick !== "" && (primaryBan !== "" || !banStep);
}

export interface SetupStore extends SetupState {
  // Each finish, with the Riot account it was for (null: the guest); null before the first.
  finishedFor: { puuid: string | null } | null;
  open(force: boolean, queueHasBans: boolean): void;
  openByItself(queueHasBans: boolean): void;
  close(): void;
  // Marks setup done for the detected Riot account, or for the guest without one.
  finish(puuid: string | null): void;
  setDone(done: boolean): void;
  // setupDone as the detected Riot account has it (see applyAccountSetupDone).
  accountSetupDone(done: boolean): void;
  setBanStep(banStep: boolean): void;
}

export const setupStore = createStore<SetupStore>()((set) => ({
  ...kInitialSetup,
  finishedFor: null,
  open: (force, queueHasBans) => set((s) => openSetup(s, force, queueHasBans)),
  openByItself: (queueHasBans) => set((s) => openSetupByItself(s, queueHasBans)),
  close: () => set((s) => closeSetup(s)),
  finish: (puuid) => set((s) => ({ ...closeSetup(s), setupDone: true, finishedFor: { puuid } })),
  setDone: (setupDone) => set({ setupDone }),
  accountSetupDone: (done) => set((s) => applyAccountSetupDone(s, done)),
  setBanStep: (banStep) => set({ banStep }),
}));

export function useSetup<T>(select: (state: SetupStore) => T): T {
  return useStore(setupStore, select);
}
