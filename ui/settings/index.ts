export { AppBackground } from "./AppBackground";
export { applyBackground, storedBackground } from "./background";
export { SettingsOverlay } from "./SettingsOverlay";
export { SettingsPanel } from "./lazy-panel";
export { startCloudSave } from "./cloud-save";
export {
  applyUserSettings,
  currentCloudSettings,
  preferencesStore,
  resetToDefaultSettings,
} from "./user-settings";
