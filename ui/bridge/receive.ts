import { eventHub } from "./hub";
import { parseEvent } from "./messages";

declare global {
  interface Window {
    __brisvaneReceive?: (message: unknown) => void;
    __brisvaneEarlyEvents?: unknown[];
  }
}

// Imported first by main.tsx. index.html's head already defines a __brisvaneReceive that only
// collects, for events the shell evaluates before this module runs; they are handed over here in
// order and from now on events go straight to the hub (which queues them until listeners exist).
export function installReceiver(win: Window): void {
  const early = win.__brisvaneEarlyEvents ?? [];
  win.__brisvaneReceive = (raw: unknown) => {
    const message = parseEvent(raw);
    if (message) eventHub.deliver(message);
  };
  delete win.__brisvaneEarlyEvents;
  for (const raw of early) win.__brisvaneReceive(raw);
}

if (typeof window !== "undefined") installReceiver(window);
