// Every overlay of the page, bottom to top. Overlays on the same level are never open together.
// `backdrop` says what a press on the dimmed area around the overlay does: "close" closes it
// (the tray-close dialog treats it as "Cancel"), "ignore" leaves it to the overlay's own buttons.
export type OverlayId =
  | "champion-info"
  | "admin-panel"
  | "champion-notes"
  | "leaderboard"
  | "auto-accept-warning"
  | "settings"
  | "sign-in"
  | "first-run-setup"
  | "matchup-dashboard"
  | "release-notes"
  | "tray-close"
  | "forced-update"
  | "device-ban"
  | "announcement"
  | "title-bar-menu";

export type BackdropRule = "close" | "ignore";

interface OverlayLevel {
  overlays: readonly { id: OverlayId; backdrop: BackdropRule }[];
}

export const kOverlayLevels: readonly OverlayLevel[] = [
  { overlays: [{ id: "champion-info", backdrop: "close" }] },
  {
    overlays: [
      { id: "admin-panel", backdrop: "close" },
      { id: "champion-notes", backdrop: "close" },
      { id: "leaderboard", backdrop: "close" },
    ],
  },
  { overlays: [{ id: "auto-accept-warning", backdrop: "ignore" }] },
  {
    overlays: [
      { id: "settings", backdrop: "close" },
      { id: "sign-in", backdrop: "close" },
    ],
  },
  {
    overlays: [
      { id: "first-run-setup", backdrop: "ignore" },
      { id: "matchup-dashboard", backdrop: "close" },
    ],
  },
  { overlays: [{ id: "release-notes", backdrop: "ignore" }] },
  { overlays: [{ id: "tray-close", backdrop: "close" }] },
  { overlays: [{ id: "forced-update", backdrop: "ignore" }] },
  {
    overlays: [
      { id: "device-ban", backdrop: "ignore" },
      { id: "announcement", backdrop: "ignore" },
    ],
  },
  // The title bar's drop-down menus sit above everything, including the lock screens.
  { overlays: [{ id: "title-bar-menu", backdrop: "ignore" }] },
];

// The floating main area (picker, Debug Log) sits above the workspace and below every overlay.
export const kMainAreaZ = 50;
// The workspace's own drop-downs (the draft-profile menu, the patch notes) sit in the workspace,
// under the main area.
export const kWorkspaceMenuZ = 40;
const kFirstOverlayZ = 100;
const kZStep = 10;

export function overlayZIndex(id: OverlayId): number {
  const level = kOverlayLevels.findIndex((l) => l.overlays.some((o) => o.id === id));
  return kFirstOverlayZ + level * kZStep;
}

export function backdropRule(id: OverlayId): BackdropRule {
  for (const level of kOverlayLevels) {
    const found = level.overlays.find((o) => o.id === id);
    if (found) return found.backdrop;
  }
  return "ignore";
}
