import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { kDefaultBackground, type BackgroundRecord } from "../storage/local";

// The player's settings that have no home in the dashboard's stores: those that follow the
// account (profile icon, analytics, theme) and those kept only on this machine (start-up, tray,
// background). This store owns each of them; boot restores the stored ones and their
// persistence mirrors every change to local storage (shell/app/persist.ts).

export const kDefaultProfileIconId = 29;

export interface PreferencesState {
  profileIconId: number;
  contributeAnalytics: boolean;
  themeKey: string;
  startOnBoot: boolean;
  // null until a choice is stored on this machine; it then counts as on.
  minimizeToTray: boolean | null;
  background: BackgroundRecord;
}

export const preferencesStore = createStore<PreferencesState>()(() => ({
  profileIconId: kDefaultProfileIconId,
  contributeAnalytics: true,
  themeKey: "dark-gold",
  startOnBoot: false,
  minimizeToTray: null,
  background: kDefaultBackground,
}));

export function usePreferences<T>(select: (state: PreferencesState) => T): T {
  return useStore(preferencesStore, select);
}

export const minimizesToTray = (state: PreferencesState): boolean => state.minimizeToTray ?? true;

export function setStartOnBoot(on: boolean): void {
  preferencesStore.setState({ startOnBoot: on });
}

export function setMinimizeToTray(on: boolean): void {
  preferencesStore.setState({ minimizeToTray: on });
}

// The tray choice becomes a stored one, on, when none was ever made here.
export function keepMinimizeToTrayDefault(): void {
  if (preferencesStore.getState().minimizeToTray === null) setMinimizeToTray(true);
}

export function setBackground(change: Partial<BackgroundRecord>): void {
  preferencesStore.setState((s) => ({ background: { ...s.background, ...change } }));
}
