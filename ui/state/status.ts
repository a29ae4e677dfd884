import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

// The automation's `auto-status` events as a short live log, newest last.
export interface AutoStatus {
  running: boolean;
  message: string;
  phase: string;
}

export interface StatusEntry extends AutoStatus {
  seq: number; // stable list key
  at: number; // epoch ms of arrival
}

// The oldest entries are dropped beyond this many.
export const kStatusLogLimit = 500;

export interface StatusStore {
  entries: StatusEntry[];
  running: boolean;
  receive(payload: unknown, at: number): void;
  clear(): void;
}

export function parseAutoStatus(payload: unknown): AutoStatus | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { running, message, phase } = payload as Record<string, unknown>;
  if (typeof running !== "boolean" || typeof message !== "string") return null;
  return { running, message, phase: typeof phase === "string" ? phase : "" };
}

let nextSeq = 1;

export const statusStore = createStore<StatusStore>()((set) => ({
  entries: [],
  running: false,
  receive: (payload, at) => {
    const status = parseAutoStatus(payload);
    if (!status) return;
    set((state) => ({
      running: status.running,
      entries: [...state.entries, { ...status, at, seq: nextSeq++ }].slice(-kStatusLogLimit),
    }));
  },
  clear: () => set({ entries: [] }),
}));

export function useStatus<T>(select: (state: StatusStore) => T): T {
  return useStore(statusStore, select);
}
