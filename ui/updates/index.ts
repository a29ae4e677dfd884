export { UpdatesLayer } from "./UpdatesLayer";
export { RepairButton, UpdaterControls } from "./UpdaterControls";
export { SettingsUpdates } from "./SettingsUpdates";
export { startUpdates } from "./runtime";
