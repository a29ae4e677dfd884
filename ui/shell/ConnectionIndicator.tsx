import { useLcu } from "../state/lcu";

export function ConnectionIndicator() {
  const connected = useLcu((s) => s.lcuConnected);
  return (
    <div className="connection" data-state={connected ? "connected" : "missing"} role="status">
      <span className="connection-dot" aria-hidden="true" />
      <span>{connected ? "Loading Riot profile" : "Client not found"}</span>
    </div>
  );
}
