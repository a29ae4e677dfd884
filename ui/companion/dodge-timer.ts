import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import type { DodgePenalty } from "../bridge";
import { storage, type DodgeTimerRecord } from "../storage/local";

// The matchmaking-dodge timer: a manual one the player starts (kept in local storage so it
// survives restarts), or an automatic one derived from every League client poll answer.

export interface DodgeTimer {
  seconds: number; // remaining
  penalty: number; // estimated LP, 0 = unknown
  firstDodge: boolean;
  totalSeconds: number;
  automatic: boolean;
  reason: string; // automatic only
}

export const kShortTimer = { seconds: 360, penalty: 6, firstDodge: true };
export const kLongTimer = { seconds: 1800, penalty: 10, firstDodge: false };
// A restriction ending this close to the dismissed one is the same restriction seen again.
const kSuppressionSlackMs = 3000;

const fallbackTotal = (firstDodge: boolean) => (firstDodge ? 360 : 1800);

export function manualTimer(
  kind: typeof kShortTimer,
  now: number,
): { timer: DodgeTimer; record: DodgeTimerRecord } {
  return {
    timer: {
      seconds: kind.seconds,
      penalty: kind.penalty,
      firstDodge: kind.firstDodge,
      totalSeconds: kind.seconds,
      automatic: false,
      reason: "",
    },
    record: { end: now + kind.seconds * 1000, penalty: kind.penalty, firstDodge: kind.firstDodge },
  };
}

// A stored manual timer at start: null when it has run out (the caller removes it then).
export function restoredTimer(record: DodgeTimerRecord, now: number): DodgeTimer | null {
  const left = Math.floor((record.end - now) / 1000);
  if (record.end <= now || left <= 0) return null;
  const firstDodge = record.firstDodge === true;
  return {
    seconds: left,
    penalty: typeof record.penalty === "number" ? record.penalty : 0,
    firstDodge,
    totalSeconds: fallbackTotal(firstDodge),
    automatic: false,
    reason: "",
  };
}

// The timer one poll answer calls for, or undefined when the answer changes nothing.
export function automaticTimer(
  answer: DodgePenalty,
  previous: DodgeTimer | null,
  now: number,
  suppressedUntil: number,
): DodgeTimer | undefined {
  const raw = answer.seconds;
  const s = typeof raw === "number" && Number.isFinite(raw) ? Math.max(0, Math.trunc(raw)) : 0;
  if (!answer.active || s <= 0) return undefined;
  if (now + s * 1000 <= suppressedUntil + kSuppressionSlackMs) return undefined;
  const total = answer.totalSeconds;
  return {
    seconds: s,
    penalty: previous?.automatic ? previous.penalty : 0,
    firstDodge: s <= 600,
    totalSeconds: typeof total === "number" && Number.isFinite(total) ? Math.max(s, total) : s,
    automatic: true,
    reason: answer.reason || "Riot queue restriction",
  };
}

export function remainingText(seconds: number): string {
  const m = Math.floor(seconds / 60);
  const r = seconds % 60;
  return m > 0 ? `${m}m ${String(r).padStart(2, "0")}s` : `${r}s`;
}

export function progressPercent(timer: DodgeTimer): number {
  const total = timer.totalSeconds || fallbackTotal(timer.firstDodge);
  return Math.min(100, 100 * (1 - timer.seconds / total));
}

export function timerSubLine(timer: DodgeTimer): string {
  if (timer.reason) return timer.reason;
  if (timer.penalty !== 0) return `${timer.penalty} LP estimated penalty`;
  return "Waiting for queue access";
}

export interface DodgeTimerStore {
  timer: DodgeTimer | null;
  suppressedUntil: number; // epoch ms; restrictions ending before it were dismissed
  penalty: DodgePenalty | null; // the latest poll answer
  receivedAt: number | null;
  receive(penalty: DodgePenalty, at: number): void;
  restore(now: number): void;
  startManual(kind: typeof kShortTimer, now: number): void;
  tick(): void;
  dismiss(now: number): void;
}

// The manual timer's stored form lives in `dodge_timer`; every way a timer ends removes it.
export const dodgeTimerStore = createStore<DodgeTimerStore>()((set, get) => ({
  timer: null,
  suppressedUntil: 0,
  penalty: null,
  receivedAt: null,
  receive: (penalty, receivedAt) => {
    const next = automaticTimer(penalty, get().timer, receivedAt, get().suppressedUntil);
    if (next === undefined) {
      set({ penalty, receivedAt });
      return;
    }
    storage.dodgeTimer.clear();
    set({ penalty, receivedAt, timer: next });
  },
  restore: (now) => {
    const record = storage.dodgeTimer.get();
    if (!record) return;
    const timer = restoredTimer(record, now);
    if (timer) set({ timer });
    else storage.dodgeTimer.clear();
  },
  startManual: (kind, now) => {
    const { timer, record } = manualTimer(kind, now);
    storage.dodgeTimer.set(record);
    set({ timer });
  },
  tick: () => {
    const timer = get().timer;
    if (!timer) return;
    const seconds = timer.seconds - 1;
    if (seconds <= 1) {
      storage.dodgeTimer.clear();
      set({ timer: null });
      return;
    }
    set({ timer: { ...timer, seconds } });
  },
  dismiss: (now) => {
    const timer = get().timer;
    if (timer?.automatic) set({ suppressedUntil: now + timer.seconds * 1000 });
    storage.dodgeTimer.clear();
    set({ timer: null });
  },
}));

export function useDodgeTimer<T>(select: (state: DodgeTimerStore) => T): T {
  return useStore(dodgeTimerStore, select);
}
