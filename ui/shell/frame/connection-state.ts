import type { LcuStore } from "../../state/lcu";

// Until the first poll has answered the client is neither found nor missing: the page says it is
// connecting rather than flash "not found" for the moment start-up takes.
export type ConnectionState = "connecting" | "connected" | "missing";

export function connectionState(lcu: Pick<LcuStore, "checked" | "lcuConnected">): ConnectionState {
  if (!lcu.checked) return "connecting";
  return lcu.lcuConnected ? "connected" : "missing";
}
