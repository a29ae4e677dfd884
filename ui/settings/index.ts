export { AppBackground } from "./AppBackground";
export { paintBackground } from "./background";
export { SettingsOverlay } from "./SettingsOverlay";
export { SettingsPanel } from "./lazy-panel";
