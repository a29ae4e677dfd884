import { useLcu } from "../state/lcu";

export function ConnectionIndicator() {
  const connected = useLcu((s) => s.lcuConnected);
  const latency = useLcu((s) => s.lcuLatency);
  const checked = useLcu((s) => s.checked);
  const state = !checked ? "searching" : connected ? "connected" : "missing";
  return (
    <div className="connection" data-state={state} role="status" aria-live="polite">
      <span className="connection-dot" aria-hidden="true" />
      {state === "searching" && <span>Looking for the client</span>}
      {state === "missing" && <span>Client not found</span>}
      {state === "connected" && (
        <span>
          Client connected
          {latency !== null && <span className="connection-latency">{Math.round(latency)} ms</span>}
        </span>
      )}
    </div>
  );
}
