import { BridgeClient } from "./client";
import type { EventHandler } from "./events";
import { eventHub } from "./hub";
import { selectTransport } from "./select";
import type { Transport } from "./transport";

const client = new BridgeClient(
  selectTransport(typeof window === "undefined" ? undefined : window),
  eventHub,
);

export function callNative(
  kind: "command" | "shell",
  name: string,
  args?: Record<string, unknown>,
): Promise<unknown> {
  return client.call(kind, name, args);
}

export function listen(event: string, handler: EventHandler): () => void {
  return client.listen(event, handler);
}

// Called once boot has subscribed: from then on events that were heard are not replayed.
export function endEventReplay(): void {
  eventHub.endReplay();
}

// Tests (and nothing else) replace the transport the page found.
export function installTransport(transport: Transport): void {
  client.installTransport(transport);
}

export function transportName(): string {
  return client.transportName;
}
