import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import type { UpdateOffer } from "../bridge";

export type View = "app" | "verify_email" | "setup_username";
export type WorkspaceTab = "draft" | "automation" | "tools" | "settings";

export interface UpdaterState {
  status: "idle" | "checking" | "available" | "installing" | "up-to-date" | "error";
  // The offer held since the last check that found one; dismissing the update bar keeps it.
  offer: UpdateOffer | null;
  error: string;
  installing: boolean;
  // The held offer was downloaded and checked by a build that does not install updates.
  checkedNotInstalled: boolean;
}

export interface ForcedUpdateState {
  shown: boolean;
  minimumVersion: string;
  remindersUsed: number;
}

export interface AnnouncementState {
  text: string;
  id: string;
  shown: boolean;
}

export interface DeviceBanState {
  banned: boolean;
  message: string;
  deviceId: string;
}

// The page-wide items of the root state that are not owned by a narrower store. The stored
// ones (the Riot ID, the reminders used) start from defaults until boot restores them.
export interface AppStore {
  view: View;
  appVersion: string;
  bootReady: boolean; // the version lookup has finished, successfully or not
  windowMaximized: boolean;
  workspaceTab: WorkspaceTab;
  // The Riot ID used for match analysis and the leaderboard.
  riotName: string;
  riotTag: string;
  selfRegion: string;
  updater: UpdaterState;
  forcedUpdate: ForcedUpdateState;
  announcement: AnnouncementState;
  deviceBan: DeviceBanState;
  versionKnown(version: string): void;
  versionLookupFailed(): void;
  setWindowMaximized(maximized: boolean): void;
  setWorkspaceTab(tab: WorkspaceTab): void;
  setRiotId(id: { name?: string; tag?: string; region?: string }): void;
}

export const appStore = createStore<AppStore>()((set) => ({
  view: "app",
  appVersion: "",
  bootReady: false,
  windowMaximized: false,
  workspaceTab: "draft",
  riotName: "",
  riotTag: "NA1",
  selfRegion: "na1",
  updater: {
    status: "idle",
    offer: null,
    error: "",
    installing: false,
    checkedNotInstalled: false,
  },
  forcedUpdate: { shown: false, minimumVersion: "", remindersUsed: 0 },
  announcement: { text: "", id: "", shown: false },
  deviceBan: { banned: false, message: "", deviceId: "" },
  versionKnown: (appVersion) => set({ appVersion, bootReady: true }),
  versionLookupFailed: () => set({ bootReady: true }),
  setWindowMaximized: (windowMaximized) => set({ windowMaximized }),
  setWorkspaceTab: (workspaceTab) => set({ workspaceTab }),
  setRiotId: ({ name, tag, region }) =>
    set((state) => ({
      riotName: name ?? state.riotName,
      riotTag: tag ?? state.riotTag,
      selfRegion: region ?? state.selfRegion,
    })),
}));

export function useApp<T>(select: (state: AppStore) => T): T {
  return useStore(appStore, select);
}
