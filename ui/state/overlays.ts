import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

// Which overlays are open. The frame decides their order and backdrop behaviour
// (kit/overlay-order.ts); the screens only open and close them.
export interface OverlayFlags {
  signIn: boolean;
  settings: boolean;
  adminPanel: boolean;
  debugLog: boolean;
  leaderboard: boolean;
  matchupDashboard: boolean;
  trayClose: boolean;
  releaseNotes: boolean;
}

export type OverlayFlag = keyof OverlayFlags;

export interface OverlayStore extends OverlayFlags {
  // Why the sign-in dialog is open, when a guest pressed something that needs an account; ""
  // when the player opened it themselves.
  signInReason: string;
  open(flag: OverlayFlag): void;
  close(flag: OverlayFlag): void;
  openSignIn(reason: string): void;
}

export const overlayStore = createStore<OverlayStore>()((set) => ({
  signIn: false,
  settings: false,
  adminPanel: false,
  debugLog: false,
  leaderboard: false,
  matchupDashboard: false,
  trayClose: false,
  releaseNotes: false,
  signInReason: "",
  open: (flag) => set({ [flag]: true, ...(flag === "signIn" && { signInReason: "" }) }),
  close: (flag) => set({ [flag]: false, ...(flag === "signIn" && { signInReason: "" }) }),
  openSignIn: (reason) => set({ signIn: true, signInReason: reason }),
}));

export function useOverlays<T>(select: (state: OverlayStore) => T): T {
  return useStore(overlayStore, select);
}
