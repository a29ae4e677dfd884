import { automationStore, kDefaultOptions, type AutomationOptions } from "../state/automation";
import { storage } from "../storage/local";
import {
  activeProfile,
  defaultProfile,
  draftStore,
  kQueueOptions,
  parseAccountDraftValues,
  type DraftProfile,
  type DraftState,
} from "../state/draft";
import { kDefaultProfileIconId, preferencesStore, type PreferencesState } from "../state/settings";
import { applyTheme, type ThemeTarget } from "../theme/apply";
import { themes } from "../theme/themes";

// The settings that follow the account: applied from the user record at sign-in, reset at
// sign-out, and written back to the record whenever one of them changes.

const rootTarget = (): ThemeTarget | null =>
  typeof document === "undefined" ? null : document.documentElement;

// Puts the theme on the root, keeps its key locally and makes it the application's theme.
export function chooseTheme(key: string, root: ThemeTarget | null = rootTarget()): void {
  const theme = root ? applyTheme(root, key) : null;
  const applied = theme?.key ?? key;
  storage.theme.set(applied);
  preferencesStore.setState({ themeKey: applied });
}

// The panel's choice before "Save Settings": on the root and kept locally, not yet the
// application's theme.
export function previewTheme(key: string, root: ThemeTarget | null = rootTarget()): void {
  const theme = root ? applyTheme(root, key) : null;
  storage.theme.set(theme?.key ?? key);
}

export const isThemeKey = (key: unknown): key is string =>
  typeof key === "string" && themes.some((t) => t.key === key);

function profilesFrom(settings: Record<string, unknown>): DraftProfile[] | null {
  const fromArray = (value: unknown) =>
    Array.isArray(value) && value.length > 0
      ? (parseAccountDraftValues({ profiles: value }).profiles ?? null)
      : null;
  const json = settings["profiles_json"];
  if (typeof json === "string" && json !== "") {
    try {
      const parsed = fromArray(JSON.parse(json));
      if (parsed) return parsed;
    } catch {
      // A damaged text gives the plain default profile, not the older array form.
      return null;
    }
  }
  return fromArray(settings["profiles"]);
}

const text = (v: unknown) => (typeof v === "string" ? v : "");
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : null);

export interface AppliedSettings {
  profileIconId: number;
  gameModeIdx: number;
  options: AutomationOptions;
  contributeAnalytics: boolean;
  themeKey: string | null; // null: the record names no known theme, the current one stays
  profiles: DraftProfile[];
}

// What a user record's settings (or null for none) mean for the page; out-of-range values fall
// back to their defaults.
export function settingsToApply(settings: Record<string, unknown> | null): AppliedSettings {
  const s = settings ?? {};
  const icon = num(s["profile_icon_id"]);
  const mode = num(s["game_mode_idx"]) ?? 0;
  const delay = num(s["auto_lock_delay"]) ?? 0;
  const theme = typeof s["theme"] === "string" ? s["theme"] : "dark-gold";
  const profiles = profilesFrom(s) ?? [
    {
      ...defaultProfile(),
      pick_champ: text(s["pick_champ"]),
      pick_backup: text(s["pick_backup"]),
      ban_champ: text(s["ban_champ"]),
      ban_backup: text(s["ban_backup"]),
    },
  ];
  return {
    profileIconId: icon !== null && icon > 0 ? Math.floor(icon) : kDefaultProfileIconId,
    gameModeIdx: Number.isInteger(mode) && mode >= 0 && mode < kQueueOptions.length ? mode : 0,
    options: {
      autoAccept: s["auto_accept"] === true,
      acceptMode: s["accept_mode"] === "slow" ? "slow" : "instant",
      playAgain: s["play_again"] === true,
      autoLockDelay: Math.min(20, Math.max(0, Math.round(delay))),
      soundEffects: s["sound_enabled"] !== false,
    },
    contributeAnalytics: s["contribute_analytics"] !== false,
    themeKey: isThemeKey(theme) ? theme : null,
    profiles,
  };
}

export function applyUserSettings(settings: Record<string, unknown> | null): void {
  const applied = settingsToApply(settings);
  preferencesStore.setState({
    profileIconId: applied.profileIconId,
    contributeAnalytics: applied.contributeAnalytics,
  });
  automationStore.setState((s) => ({ options: { ...s.options, ...applied.options } }));
  draftStore.getState().update(() => ({
    gameModeIdx: applied.gameModeIdx,
    profiles: applied.profiles,
    activeProfileId: (applied.profiles[0] as DraftProfile).id,
  }));
  if (applied.themeKey !== null) chooseTheme(applied.themeKey);
}

// Sign-out: the dashboard's defaults and Dark Gold; the analytics choice stays as this machine
// keeps it.
export function resetToDefaultSettings(): void {
  preferencesStore.setState({ profileIconId: kDefaultProfileIconId });
  automationStore.setState({ options: { ...kDefaultOptions } });
  draftStore.getState().update(() => ({
    gameModeIdx: 0,
    profiles: [defaultProfile()],
    activeProfileId: "default",
  }));
  chooseTheme("dark-gold");
}

// The full settings object written to the user record.
export function cloudSettings(
  draft: Pick<DraftState, "gameModeIdx" | "profiles" | "activeProfileId">,
  options: AutomationOptions,
  prefs: Pick<PreferencesState, "contributeAnalytics" | "themeKey" | "profileIconId">,
): Record<string, unknown> {
  const active = activeProfile(draft);
  return {
    game_mode_idx: draft.gameModeIdx,
    pick_champ: active.pick_champ,
    pick_backup: active.pick_backup,
    ban_champ: active.ban_champ,
    ban_backup: active.ban_backup,
    auto_accept: options.autoAccept,
    accept_mode: options.acceptMode,
    play_again: options.playAgain,
    auto_lock_delay: options.autoLockDelay,
    sound_enabled: options.soundEffects,
    contribute_analytics: prefs.contributeAnalytics,
    theme: prefs.themeKey,
    profiles: draft.profiles,
    profile_icon_id: prefs.profileIconId,
    profiles_json: JSON.stringify(draft.profiles),
  };
}

// What the page holds now, as the record would keep it.
export function currentCloudSettings(): Record<string, unknown> {
  return cloudSettings(
    draftStore.getState(),
    automationStore.getState().options,
    preferencesStore.getState(),
  );
}
