// One periodic task: it owns its timers and a cancelled flag. Runs start on schedule whether or
// not the previous run has finished (the period is the spacing of starts), and every run can ask
// whether the task was stopped meanwhile so that a late answer is dropped.

export interface Timers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(fn: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export const browserTimers: Timers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

export interface Schedule {
  firstDelayMs: number;
  periodMs: number;
}

export type PeriodicRun = (isCancelled: () => boolean) => void | Promise<void>;

// Like startPeriodic, but a run starts only once the previous one has finished: against a slow
// answer the runs space out instead of piling up, and the period stays the least spacing of
// starts. A run that ends after the period has passed is followed by the next at once.
export function startChained(
  run: PeriodicRun,
  schedule: Schedule,
  timers: Timers = browserTimers,
): () => void {
  let cancelled = false;
  let timer: unknown = null;
  let running = false;
  let spaced = false;
  const isCancelled = () => cancelled;
  const begin = () => {
    if (cancelled) return;
    running = true;
    spaced = false;
    timer = timers.setTimeout(() => {
      timer = null;
      spaced = true;
      if (!running) begin();
    }, schedule.periodMs);
    // A failing run must not end the schedule; the next start retries.
    Promise.resolve()
      .then(() => run(isCancelled))
      .catch(() => {})
      .finally(() => {
        running = false;
        if (spaced) begin();
      });
  };
  timer = timers.setTimeout(() => {
    timer = null;
    begin();
  }, schedule.firstDelayMs);
  return () => {
    cancelled = true;
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };
}

export function startPeriodic(
  run: PeriodicRun,
  schedule: Schedule,
  timers: Timers = browserTimers,
): () => void {
  let cancelled = false;
  let interval: unknown = null;
  const isCancelled = () => cancelled;
  const fire = () => {
    if (cancelled) return;
    // A failing run must not end the schedule; the next start retries.
    Promise.resolve()
      .then(() => run(isCancelled))
      .catch(() => {});
  };
  const first = timers.setTimeout(() => {
    if (cancelled) return;
    interval = timers.setInterval(fire, schedule.periodMs);
    fire();
  }, schedule.firstDelayMs);
  return () => {
    cancelled = true;
    timers.clearTimeout(first);
    if (interval !== null) timers.clearInterval(interval);
  };
}
