// What the other features use of the settings: the background, the stored settings and their
// cloud save. The frame places the settings overlay and the lazily loaded panel from their own
// modules (SettingsOverlay.tsx, lazy-panel.ts): the panel signs out through the account, which
// reads the stored settings from here, so reaching the panel from here would close a circle.
export { AppBackground } from "./AppBackground";
export { applyBackground, storedBackground } from "./background";
export { startCloudSave } from "./cloud-save";
export {
  applyUserSettings,
  currentCloudSettings,
  preferencesStore,
  resetToDefaultSettings,
} from "./user-settings";
