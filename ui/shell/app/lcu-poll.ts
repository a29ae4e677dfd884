import type { DodgePenalty, RankedQueueStatus, RiotProfile } from "../../bridge";
import { startChained, type Timers } from "../../lib/periodic";
import { kRankedUnknown, type LcuCheck } from "../../state/lcu";

export const kLcuPollFirstDelayMs = 350;
export const kLcuPollPeriodMs = 3000;
// The slower reads are spaced by the time of their last success, not by cycle count, because
// cycles stretch when the client answers slowly.
export const kProfileRefreshMs = 30_000;
export const kChampionListRefreshMs = 120_000;
export const kRankedRefreshMs = 60_000;

export interface LcuPollDeps {
  checkLcu(): Promise<boolean>;
  getRiotProfile(): Promise<RiotProfile>;
  getChampionList(): Promise<string[]>;
  getRankedQueueStatus(): Promise<RankedQueueStatus>;
  getDodgePenalty(): Promise<DodgePenalty>;
  now(): number; // monotonic milliseconds
  // Read at every cycle: while first-run setup is open only the connection and profile are read.
  isSetupOpen(): boolean;
  onCheck(result: LcuCheck): void;
  onProfile(profile: RiotProfile | null): void;
  onChampionList(names: string[]): void;
  onRankedStatus(status: RankedQueueStatus): void;
  onDodgePenalty(penalty: DodgePenalty): void;
}

// Times of the last successful slow reads. Kept outside one poll so that restarting the poll
// (setup opening or closing) does not re-read everything at once.
export interface LcuPollMemory {
  profileAt: number | null;
  championListAt: number | null;
  rankedAt: number | null;
}

export function createLcuPollMemory(): LcuPollMemory {
  return { profileAt: null, championListAt: null, rankedAt: null };
}

const due = (last: number | null, now: number, spacing: number) =>
  last === null || now - last > spacing;

// One cycle. Each step's failure is ignored apart from the resets it names; a cycle that finds
// the poll stopped drops whatever it has not stored yet.
export async function runLcuCycle(
  deps: LcuPollDeps,
  memory: LcuPollMemory,
  isCancelled: () => boolean,
): Promise<void> {
  const started = deps.now();
  let connected: boolean;
  try {
    connected = await deps.checkLcu();
  } catch {
    return;
  }
  if (isCancelled()) return;
  deps.onCheck({ connected, latencyMs: connected ? deps.now() - started : null });

  if (!connected) {
    // The next connection (possibly another account) reads the profile and queues at once.
    memory.profileAt = null;
    memory.rankedAt = null;
    deps.onProfile(null);
    deps.onRankedStatus(kRankedUnknown);
    return;
  }

  if (due(memory.profileAt, deps.now(), kProfileRefreshMs)) {
    try {
      const profile = await deps.getRiotProfile();
      if (isCancelled()) return;
      memory.profileAt = deps.now();
      deps.onProfile(profile);
    } catch {
      if (isCancelled()) return;
      deps.onProfile(null);
    }
  }

  if (deps.isSetupOpen()) return;

  if (due(memory.championListAt, deps.now(), kChampionListRefreshMs)) {
    try {
      const names = await deps.getChampionList();
      if (isCancelled()) return;
      memory.championListAt = deps.now();
      if (names.length > 0) deps.onChampionList(names);
    } catch {
      if (isCancelled()) return;
    }
  }

  if (due(memory.rankedAt, deps.now(), kRankedRefreshMs)) {
    try {
      const status = await deps.getRankedQueueStatus();
      if (isCancelled()) return;
      memory.rankedAt = deps.now();
      deps.onRankedStatus(status);
    } catch {
      if (isCancelled()) return;
      deps.onRankedStatus(kRankedUnknown);
    }
  }

  try {
    const penalty = await deps.getDodgePenalty();
    if (!isCancelled()) deps.onDodgePenalty(penalty);
  } catch {
    // The next cycle asks again.
  }
}

export function startLcuPoll(
  deps: LcuPollDeps,
  memory: LcuPollMemory,
  timers?: Timers,
): () => void {
  // A cycle starts only after the previous one finished, so a slow client cannot pile calls up
  // in the native queue; 3 s stays the least spacing of starts.
  return startChained(
    (isCancelled) => runLcuCycle(deps, memory, isCancelled),
    { firstDelayMs: kLcuPollFirstDelayMs, periodMs: kLcuPollPeriodMs },
    timers,
  );
}
