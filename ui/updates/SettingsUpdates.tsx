import { RepairButton, UpdaterControls } from "./UpdaterControls";

// The settings panel's Data-section part of updates: the updater button with its note, the
// offered version's notes, and "Repair / reinstall".
export function SettingsUpdates() {
  return (
    <div className="settings-updates">
      <UpdaterControls />
      <RepairButton />
    </div>
  );
}
