import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

// The automation's status as the whole page sees it: the status line, the running flag and the
// live log of `auto-status` events (newest last), from which the timeline is drawn. The engine
// is the authority on whether a run is under way: every event overrides what the page thought.
// The page's own messages (starting, stopped, refusals, the simulation) reach the line only.
export interface AutoStatus {
  running: boolean;
  message: string;
  phase: string;
}

export interface StatusEntry extends AutoStatus {
  seq: number; // stable list key
  at: number; // epoch ms of arrival
}

// Who put the line there. A refusal stays until the user acts, so the simulation's later steps
// may only replace a line the simulation itself showed.
export type StatusSource = "page" | "engine" | "refusal" | "simulation";

// The oldest entries are dropped beyond this many.
export const kStatusLogLimit = 500;

export const kInitialStatus: AutoStatus = {
  running: false,
  message: "Ready. Configure and press Start.",
  phase: "idle",
};

export interface StatusState {
  status: AutoStatus;
  shownBy: StatusSource;
  running: boolean;
  entries: StatusEntry[];
  nextSeq: number;
}

export interface StatusStore extends StatusState {
  // One `auto-status` event: the line, the running flag and a log entry. Returns the parsed
  // status, or null when the payload is not one.
  receive(payload: unknown, at: number): AutoStatus | null;
  // A message of the page's own (start, stop, a failed start); `running` is the flag it sets.
  show(status: AutoStatus, running: boolean): void;
  refuse(message: string): void;
  // The first step of a simulation takes the line; each later step only keeps it.
  beginSimulation(status: AutoStatus): void;
  simulationStep(status: AutoStatus): void;
  clear(): void;
  // A line of the page's own in the log only (the Debug Log's session dump); the status line
  // and the running flag stay as they are.
  note(message: string, phase: string, at: number): void;
}

export function parseAutoStatus(payload: unknown): AutoStatus | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { running, message, phase } = payload as Record<string, unknown>;
  if (typeof running !== "boolean" || typeof message !== "string") return null;
  return { running, message, phase: typeof phase === "string" ? phase : "" };
}

export const statusStore = createStore<StatusStore>()((set, get) => ({
  status: kInitialStatus,
  shownBy: "page",
  running: false,
  entries: [],
  nextSeq: 1,
  receive: (payload, at) => {
    const status = parseAutoStatus(payload);
    if (!status) return null;
    set((state) => ({
      status,
      shownBy: "engine",
      running: status.running,
      entries: [...state.entries, { ...status, at, seq: state.nextSeq }].slice(-kStatusLogLimit),
      nextSeq: state.nextSeq + 1,
    }));
    return status;
  },
  show: (status, running) => set({ status, shownBy: "page", running }),
  refuse: (message) =>
    set({ status: { running: false, message, phase: "error" }, shownBy: "refusal" }),
  beginSimulation: (status) => set({ status, shownBy: "simulation" }),
  simulationStep: (status) => {
    const state = get();
    if (state.shownBy !== "simulation" || state.running) return;
    set({ status });
  },
  clear: () => set({ entries: [] }),
  note: (message, phase, at) =>
    set((state) => ({
      entries: [
        ...state.entries,
        { running: state.running, message, phase, at, seq: state.nextSeq },
      ].slice(-kStatusLogLimit),
      nextSeq: state.nextSeq + 1,
    })),
}));

export function useStatus<T>(select: (state: StatusStore) => T): T {
  return useStore(statusStore, select);
}
