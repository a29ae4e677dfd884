import { commands, shell } from "../../bridge";
import { storage } from "../../storage/local";

export type CloseAction = "close" | "show-tray-dialog" | "hide";

// What the title bar's "Close" does: only an explicit "false" closes the window; the tray notice
// is shown once before the first hide.
export function decideClose(minimizeToTray: boolean, warningSeen: boolean): CloseAction {
  if (!minimizeToTray) return "close";
  return warningSeen ? "hide" : "show-tray-dialog";
}

export function closeActionFromStorage(): CloseAction {
  return decideClose(storage.minimizeToTray.get(), storage.trayCloseWarningSeen.get());
}

// "Keep running" on the tray notice: the notice is not shown again, and the window hides.
export function keepRunningInTray(deps?: HideDeps): Promise<void> {
  storage.trayCloseWarningSeen.set();
  return hideWindow(deps);
}

export interface HideDeps {
  hideMainWindow(): Promise<unknown>;
  minimize(): Promise<unknown>;
}

const bridgeHideDeps: HideDeps = {
  hideMainWindow: () => commands.hideMainWindow(),
  minimize: () => shell.window.minimize(),
};

// The window always leaves the screen: when hiding to the tray fails it is minimised instead.
export async function hideWindow(deps: HideDeps = bridgeHideDeps): Promise<void> {
  try {
    await deps.hideMainWindow();
  } catch {
    await deps.minimize().catch(() => {});
  }
}
