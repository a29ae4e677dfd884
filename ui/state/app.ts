import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

export interface AppStore {
  appVersion: string;
  bootReady: boolean; // the version lookup has finished, successfully or not
  windowMaximized: boolean;
  versionKnown(version: string): void;
  versionLookupFailed(): void;
  setWindowMaximized(maximized: boolean): void;
}

export const appStore = createStore<AppStore>()((set) => ({
  appVersion: "",
  bootReady: false,
  windowMaximized: false,
  versionKnown: (appVersion) => set({ appVersion, bootReady: true }),
  versionLookupFailed: () => set({ bootReady: true }),
  setWindowMaximized: (windowMaximized) => set({ windowMaximized }),
}));

export function useApp<T>(select: (state: AppStore) => T): T {
  return useStore(appStore, select);
}
