import { appStore, type UpdaterState } from "../state/app";
import type { Timers } from "../lib/periodic";
import type { UpdaterBridge } from "../bridge";

export const kUpToDateShownMs = 4_000;
export const kErrorShownMs = 8_000;

export interface UpdaterDeps {
  updater: UpdaterBridge;
  timers: Timers;
  openDownloadPage(): Promise<unknown>;
  console: Pick<Console, "error">;
  // False where the shell downloads and checks an update but never installs it (serve mode).
  installsUpdates: boolean;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function setUpdater(change: Partial<UpdaterState>): void {
  appStore.setState((state) => ({ updater: { ...state.updater, ...change } }));
}

const updater = () => appStore.getState().updater;

// A passing state falls back to idle by itself unless something newer replaced it meanwhile.
function fallBackToIdle(deps: UpdaterDeps, from: UpdaterState["status"], ms: number): void {
  deps.timers.setTimeout(() => {
    if (updater().status === from) setUpdater({ status: "idle", error: "" });
  }, ms);
}

async function install(deps: UpdaterDeps): Promise<void> {
  const offer = updater().offer;
  if (!offer) return;
  setUpdater({ status: "installing", installing: true, checkedNotInstalled: false });
  try {
    await deps.updater.downloadAndInstall(offer);
    if (!deps.installsUpdates) {
      // Nothing was installed and no restart would come: the offer stays, and the page says so.
      setUpdater({ status: "available", installing: false, checkedNotInstalled: true });
      return;
    }
    await deps.updater.restart();
  } catch (error) {
    deps.console.error("[Updater] install failed:", error);
    setUpdater({ status: "available", installing: false });
  }
}

// The settings button, the update bar's "Install Now" and the automatic check: install a held
// offer that is on show, otherwise ask the updater. Never two at once.
export async function checkOrInstall(deps: UpdaterDeps): Promise<void> {
  const { status, offer } = updater();
  if (status === "checking" || status === "installing") return;
  if (status === "available" && offer) return install(deps);
  setUpdater({ status: "checking", checkedNotInstalled: false });
  try {
    const found = await deps.updater.check();
    if (found) {
      setUpdater({ status: "available", offer: found });
    } else {
      setUpdater({ status: "up-to-date", offer: null });
      fallBackToIdle(deps, "up-to-date", kUpToDateShownMs);
    }
  } catch (error) {
    deps.console.error("[Updater] check() failed:", error);
    setUpdater({ status: "error", error: errorText(error) });
    fallBackToIdle(deps, "error", kErrorShownMs);
  }
}

// "Repair / reinstall": an offer is held for the usual buttons; without one the download page
// opens so the current version can be installed again by hand.
export async function repair(deps: UpdaterDeps): Promise<void> {
  const { status } = updater();
  if (status === "checking" || status === "installing") return;
  setUpdater({ status: "checking", error: "", checkedNotInstalled: false });
  let found;
  try {
    found = await deps.updater.check();
  } catch (error) {
    setUpdater({ status: "error", error: `Repair check failed: ${errorText(error)}` });
    fallBackToIdle(deps, "error", kErrorShownMs);
    return;
  }
  if (found) {
    setUpdater({ status: "available", offer: found });
    return;
  }
  setUpdater({ status: "up-to-date", offer: null });
  fallBackToIdle(deps, "up-to-date", kUpToDateShownMs);
  await deps.openDownloadPage().catch(() => {});
}

// The update bar's "✕": the bar goes, the offer stays held.
export function dismissUpdateBar(): void {
  if (updater().status === "available") setUpdater({ status: "idle" });
}
