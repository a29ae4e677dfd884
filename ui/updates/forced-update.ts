import type { Timers } from "../lib/periodic";
import { appStore, type ForcedUpdateState } from "../state/app";
import { overlayStore } from "../state/overlays";
import { minimumVersionVerdict, readMinimumVersion } from "./minimum-version";
import type { UpdaterBridge } from "../bridge";

export const kReminderDelayMs = 30 * 60_000;

function setForced(change: Partial<ForcedUpdateState>): void {
  appStore.setState((state) => ({ forcedUpdate: { ...state.forcedUpdate, ...change } }));
}

// One minimum-version check against the configuration document (null when it could not be read,
// which changes nothing: a shown lock stays shown). Administrators are never shown the lock; the
// frame decides that from the session at the time it draws.
export function applyMinimumVersion(config: unknown): void {
  if (config === null || config === undefined) return;
  const minimumVersion = readMinimumVersion(config);
  const verdict = minimumVersionVerdict(appStore.getState().appVersion, minimumVersion);
  if (verdict === "too-old") setForced({ minimumVersion, shown: true });
  else if (verdict === "current") setForced({ shown: false, remindersUsed: 0 });
}

function stillTooOld(): boolean {
  const { appVersion, forcedUpdate } = appStore.getState();
  return minimumVersionVerdict(appVersion, forcedUpdate.minimumVersion) === "too-old";
}

// "Remind me in 30 min": one reminder used (it survives restarts), the lock back later.
export function remindLater(timers: Timers): void {
  setForced({ remindersUsed: appStore.getState().forcedUpdate.remindersUsed + 1, shown: false });
  timers.setTimeout(() => {
    if (stillTooOld()) setForced({ shown: true });
  }, kReminderDelayMs);
}

export interface ForcedInstallDeps {
  updater: UpdaterBridge;
  console: Pick<Console, "error">;
  // False where the shell downloads and checks an update but never installs it (serve mode).
  installsUpdates: boolean;
}

function setInstalling(installing: boolean): void {
  appStore.setState((state) => ({ updater: { ...state.updater, installing } }));
}

// "Update Now": a fresh check; an offer is installed and the program restarted, no offer hides
// the lock until the next check. Where updates are never installed the checked offer is held as
// the update bar's is, and the lock says so and stays.
export async function updateNow(deps: ForcedInstallDeps): Promise<void> {
  if (appStore.getState().updater.installing) return;
  setInstalling(true);
  try {
    const offer = await deps.updater.check();
    if (!offer) {
      setForced({ shown: false });
      setInstalling(false);
      return;
    }
    await deps.updater.downloadAndInstall(offer);
    if (!deps.installsUpdates) {
      appStore.setState((state) => ({
        updater: {
          ...state.updater,
          status: "available",
          offer,
          installing: false,
          checkedNotInstalled: true,
        },
      }));
      return;
    }
    await deps.updater.restart();
  } catch (error) {
    deps.console.error("[ForcedUpdate] install failed:", error);
    setInstalling(false);
  }
}

// "Admin login to bypass": the lock steps aside for the sign-in dialog.
export function bypassForSignIn(): void {
  setForced({ shown: false });
  overlayStore.getState().open("signIn");
}
