export { AppBackground } from "./AppBackground";
export { paintBackground } from "./background";
export { startCloudSave } from "./cloud-save";
export { SettingsOverlay } from "./SettingsOverlay";
export { SettingsPanel } from "./lazy-panel";
export { applyUserSettings, currentCloudSettings, resetToDefaultSettings } from "./user-settings";
