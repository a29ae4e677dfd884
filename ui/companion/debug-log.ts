import { formatClock } from "../lib/time";
import type { StatusEntry } from "../state/status";

// The Debug Log's rules: filters, phase colours and the exported text.

export const kLogFilters: readonly { label: string; phase: string | null }[] = [
  { label: "All", phase: null },
  { label: "Champ Select", phase: "champselect" },
  { label: "Ready Check", phase: "readycheck" },
  { label: "Queue", phase: "queue" },
  { label: "Errors", phase: "error" },
];

const kPhaseColours: Readonly<Record<string, string>> = {
  idle: "#8b949e",
  connecting: "#d29922",
  connected: "#3fb950",
  waiting: "#d29922",
  lobby: "#58a6ff",
  queue: "#a371f7",
  readycheck: "#f0883e",
  champselect: "#39d353",
  ingame: "#8b949e",
  endofgame: "#d29922",
  error: "#f85149",
};

export function phaseColour(phase: string): string {
  return kPhaseColours[phase] ?? "#8b949e";
}

export function filteredEntries(entries: readonly StatusEntry[], phase: string | null) {
  return phase === null ? entries : entries.filter((e) => e.phase === phase);
}

// The whole log, not only the filtered lines, one line per entry; an empty log is an empty file.
export function exportText(entries: readonly StatusEntry[]): string {
  return entries.map((e) => `[${formatClock(e.at)}] [${e.phase}] ${e.message}`).join("\n");
}

export function exportFileName(now: number): string {
  return `brisvane-debug-${now}.txt`;
}

// The champion-select session as log lines: pretty-printed with two-space indentation.
export function sessionLines(json: string): string[] {
  return JSON.stringify(JSON.parse(json), null, 2).split("\n");
}
