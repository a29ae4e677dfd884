import { startPeriodic, type Timers } from "../lib/periodic";

export const kLcuPollFirstDelayMs = 350;
export const kLcuPollPeriodMs = 3000;

export interface LcuCheck {
  connected: boolean;
  latencyMs: number | null; // duration of the call when connected
}

export interface LcuPollDeps {
  checkLcu(): Promise<boolean>;
  now(): number;
  onCheck(result: LcuCheck): void;
}

// One cycle of the League client poll. A failed call changes nothing; the next cycle retries.
export async function runLcuCycle(deps: LcuPollDeps, isCancelled: () => boolean): Promise<void> {
  const started = deps.now();
  let connected: boolean;
  try {
    connected = await deps.checkLcu();
  } catch {
    return;
  }
  if (isCancelled()) return;
  deps.onCheck({ connected, latencyMs: connected ? deps.now() - started : null });
}

export function startLcuPoll(deps: LcuPollDeps, timers?: Timers): () => void {
  return startPeriodic(
    (isCancelled) => runLcuCycle(deps, isCancelled),
    { firstDelayMs: kLcuPollFirstDelayMs, periodMs: kLcuPollPeriodMs },
    timers,
  );
}
