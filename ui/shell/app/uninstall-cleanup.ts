import type { Timers } from "../../lib/periodic";
import { browserTimers } from "../../lib/periodic";

export const kUninstallCleanupDelayMs = 12_000;

export interface CleanupInputs {
  bootReady: boolean;
  appVersion: string;
  setupOpen: boolean;
}

export interface CleanupDeps {
  isDone(version: string): boolean;
  markDone(version: string): void;
  cleanup(version: string): Promise<unknown>;
}

// The clean-up runs once per program version: it waits for boot, a known version and a closed
// setup, then 12 s more. A failure leaves the version not done, so the next start tries again.
export function cleanupDue(inputs: CleanupInputs, isDone: (version: string) => boolean): boolean {
  return (
    inputs.bootReady && inputs.appVersion !== "" && !inputs.setupOpen && !isDone(inputs.appVersion)
  );
}

// Fed the latest inputs on every change; at most one call per page load.
export function createUninstallCleanup(deps: CleanupDeps, timers: Timers = browserTimers) {
  let timer: unknown = null;
  let attempted = false;
  let stopped = false;
  const cancelTimer = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };
  return {
    update(inputs: CleanupInputs): void {
      if (stopped || attempted) return;
      if (!cleanupDue(inputs, deps.isDone)) {
        // Setup opened meanwhile: the wait starts again once it closes.
        cancelTimer();
        return;
      }
      if (timer !== null) return;
      const version = inputs.appVersion;
      timer = timers.setTimeout(() => {
        timer = null;
        attempted = true;
        deps.cleanup(version).then(
          () => {
            deps.markDone(version);
          },
          () => {},
        );
      }, kUninstallCleanupDelayMs);
    },
    stop(): void {
      stopped = true;
      cancelTimer();
    },
  };
}
