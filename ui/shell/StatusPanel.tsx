import { useEffect, useRef } from "react";

import { formatClock } from "../lib/time";
import { useStatus } from "../state/status";
import "./StatusPanel.css";

export function StatusPanel() {
  const entries = useStatus((s) => s.entries);
  const running = useStatus((s) => s.running);
  const latest = entries.at(-1);
  const logRef = useRef<HTMLOListElement>(null);

  // Keep the newest line in view as the log grows.
  useEffect(() => {
    const log = logRef.current;
    if (log) log.scrollTop = log.scrollHeight;
  }, [entries]);

  return (
    <section className="panel status-panel" aria-labelledby="status-heading">
      <header className="panel-header">
        <h2 id="status-heading">Automation</h2>
        <span className="run-badge" data-running={running}>
          {running ? "Running" : "Idle"}
        </span>
      </header>
      <p className="status-line" aria-live="polite">
        {latest ? latest.message : "Waiting for the automation to start."}
        {latest?.phase && <span className="phase-tag">{latest.phase}</span>}
      </p>
      <ol className="status-log" ref={logRef} aria-label="Status log">
        {entries.length === 0 && <li className="status-log-empty">No status messages yet.</li>}
        {entries.map((entry) => (
          <li key={entry.seq} className="status-log-entry">
            <time dateTime={new Date(entry.at).toISOString()}>{formatClock(entry.at)}</time>
            <span className="status-log-message">{entry.message}</span>
            {entry.phase && <span className="phase-tag">{entry.phase}</span>}
          </li>
        ))}
      </ol>
    </section>
  );
}
