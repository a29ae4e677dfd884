import { useEffect, useRef, useState } from "react";

import { automationStore, useAutomation } from "../state/automation";
import { formatClock } from "../lib/time";
import { useServices } from "../services/services";
import { useLcu } from "../state/lcu";
import { overlayStore } from "../state/overlays";
import { statusStore, useStatus } from "../state/status";
import {
  exportFileName,
  exportText,
  filteredEntries,
  kLogFilters,
  phaseColour,
  sessionLines,
} from "./debug-log";

function download(name: string, text: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// The administrators' log of every automation status, in the main area while open.
export function DebugLog() {
  const services = useServices();
  const entries = useStatus((s) => s.entries);
  const latency = useLcu((s) => s.lcuLatency);
  const clearOnStart = useAutomation((s) => s.clearLogOnStart);
  const [filter, setFilter] = useState<string | null>(null);
  const logRef = useRef<HTMLOListElement>(null);
  const shown = filteredEntries(entries, filter);

  useEffect(() => {
    const log = logRef.current;
    if (log) log.scrollTo?.({ top: log.scrollHeight, behavior: "smooth" });
  }, [entries, filter]);

  const dumpSession = async () => {
    try {
      const lines = sessionLines(await services.commands.debugChampSelect());
      const at = services.clock();
      for (const line of lines) statusStore.getState().note(line, "champselect", at);
    } catch {
      // Outside champion select there is no session to show.
    }
  };

  return (
    <section className="panel debug-log" aria-label="Debug Log" data-testid="debug-log">
      <header className="debug-log-head">
        <h2>Debug Log</h2>
        {latency !== null && <span className="debug-log-latency">LCU {Math.round(latency)}ms</span>}
        <div className="debug-log-filters" role="group" aria-label="Filter">
          {kLogFilters.map((f) => (
            <button
              key={f.label}
              type="button"
              className="debug-log-filter"
              aria-pressed={filter === f.phase}
              onClick={() => setFilter(f.phase)}
            >
              {f.label}
            </button>
          ))}
        </div>
        <label className="debug-log-check">
          <input
            type="checkbox"
            checked={clearOnStart}
            onChange={(e) => automationStore.setState({ clearLogOnStart: e.target.checked })}
          />
          Clear on start
        </label>
        <div className="debug-log-actions">
          <button
            type="button"
            className="btn btn-small"
            onClick={() =>
              download(exportFileName(services.clock()), exportText(statusStore.getState().entries))
            }
          >
            💾 Export
          </button>
          <button type="button" className="btn btn-small" onClick={() => void dumpSession()}>
            📋 Session
          </button>
          <button
            type="button"
            className="btn btn-small"
            onClick={() => statusStore.getState().clear()}
          >
            Clear
          </button>
          <button
            type="button"
            className="btn btn-small btn-ghost"
            aria-label="Close"
            onClick={() => overlayStore.getState().close("debugLog")}
          >
            ✕
          </button>
        </div>
      </header>
      <ol className="debug-log-lines" ref={logRef}>
        {shown.length === 0 ? (
          <li className="debug-log-empty">$ waiting for automation to start...</li>
        ) : (
          shown.map((e) => (
            <li key={e.seq} className="debug-log-line">
              <span className="debug-log-time">+{formatClock(e.at)}</span>
              <span className="debug-log-phase" style={{ color: phaseColour(e.phase) }}>
                {e.phase}
              </span>
              <span className="debug-log-message">{e.message}</span>
            </li>
          ))
        )}
      </ol>
    </section>
  );
}
