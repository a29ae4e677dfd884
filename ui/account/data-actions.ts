import { storage } from "../storage/local";
import { accountCommands } from "../bridge";
import { signOut } from "./session";

// "Restart the app": a local sign-out, then the page starts again.
export function restartApp(reload: () => void = () => window.location.reload()): void {
  signOut();
  reload();
}

// "Reset All Data": every local key and both remembered secrets go, then a restart.
export async function resetAllData(
  confirm: (question: string) => boolean = (q) => window.confirm(q),
  reload?: () => void,
): Promise<boolean> {
  if (!confirm("Reset all local data? This cannot be undone.")) return false;
  storage.clearAll();
  await Promise.allSettled([
    accountCommands.setSecret("password", ""),
    accountCommands.setSecret("refresh_token", ""),
  ]);
  restartApp(reload);
  return true;
}
