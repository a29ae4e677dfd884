import type { AutomationOptions } from "../state/automation";
import { minimizesToTray, type PreferencesState } from "../state/settings";
import { kCustomColor, kCustomImage, type BackgroundSettings } from "./background";

// The settings panel's edit state: taken from the current values each time a panel opens, and
// handed to the application only by "Save Settings" (the start-up and tray toggles, the theme and
// the background take effect at once as well; see the panel).

export const kMaxLockDelay = 20;

export interface SettingsDraft {
  lockDelay: number;
  sound: boolean;
  analytics: boolean;
  themeKey: string;
  background: BackgroundSettings;
  iconId: number;
  startOnBoot: boolean;
  minimizeToTray: boolean;
}

export function draftFrom(
  options: Pick<AutomationOptions, "autoLockDelay" | "soundEffects">,
  preferences: PreferencesState,
): SettingsDraft {
  return {
    lockDelay: options.autoLockDelay,
    sound: options.soundEffects,
    analytics: preferences.contributeAnalytics,
    themeKey: preferences.themeKey,
    background: preferences.background,
    iconId: preferences.profileIconId,
    startOnBoot: preferences.startOnBoot,
    minimizeToTray: minimizesToTray(preferences),
  };
}

// The stepper: one second at a time, within 0–20.
export function stepLockDelay(draft: SettingsDraft, by: 1 | -1): SettingsDraft {
  return { ...draft, lockDelay: Math.min(kMaxLockDelay, Math.max(0, draft.lockDelay + by)) };
}

export interface BackgroundEdit {
  background: BackgroundSettings;
  // Whether the root shows the change at once; the edit is kept either way.
  repaint: boolean;
}

// A preset, a slider or "Use" repaints at once; the colour and the image URL repaint only while
// their own custom preset is the chosen one.
export function editBackground(
  current: BackgroundSettings,
  change: Partial<BackgroundSettings>,
): BackgroundEdit {
  let repaint = true;
  if (change.customColor !== undefined) repaint = current.preset === kCustomColor;
  else if (change.customImage !== undefined) repaint = current.preset === kCustomImage;
  return { background: { ...current, ...change }, repaint };
}

// What "Save Settings" hands over, each part to the store that owns it.
export interface SavedSettings {
  options: Pick<AutomationOptions, "autoLockDelay" | "soundEffects">;
  preferences: Pick<
    PreferencesState,
    "contributeAnalytics" | "profileIconId" | "startOnBoot" | "minimizeToTray"
  >;
  themeKey: string;
  background: BackgroundSettings;
}

export function savedSettings(draft: SettingsDraft): SavedSettings {
  return {
    options: { autoLockDelay: draft.lockDelay, soundEffects: draft.sound },
    preferences: {
      contributeAnalytics: draft.analytics,
      profileIconId: draft.iconId,
      startOnBoot: draft.startOnBoot,
      minimizeToTray: draft.minimizeToTray,
    },
    themeKey: draft.themeKey,
    background: draft.background,
  };
}
