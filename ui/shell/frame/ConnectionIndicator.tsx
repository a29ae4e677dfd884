import { useLcu } from "../../state/lcu";
import { connectionState } from "./connection-state";

export function ConnectionIndicator() {
  const state = useLcu((s) => connectionState(s));
  const text = {
    connecting: "Connecting…",
    connected: "Loading Riot profile",
    missing: "Client not found",
  }[state];
  return (
    <div className="connection" data-state={state} role="status">
      <span className="connection-dot" aria-hidden="true" />
      <span>{text}</span>
    </div>
  );
}
