export { UpdatesLayer } from "./UpdatesLayer";
export { RepairButton, UpdaterControls } from "./UpdaterControls";
export { startUpdates } from "./runtime";
