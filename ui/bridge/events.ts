import type { EventMessage } from "./messages";

export type EventHandler = (payload: unknown) => void;

// Events can arrive before the screen that wants them has subscribed (the native side may push
// during boot). They wait here, per event name, until the first listener for that name appears.
// The wait is bounded so an event nobody ever listens to cannot grow the page's memory forever;
// the oldest are dropped first.
export const kMaxQueuedPerEvent = 200;

export class EventHub {
  private readonly listeners = new Map<string, Set<EventHandler>>();
  private readonly queued = new Map<string, unknown[]>();

  deliver(message: EventMessage): void {
    const handlers = this.listeners.get(message.event);
    if (handlers && handlers.size > 0) {
      for (const handler of [...handlers]) callSafely(handler, message.payload);
      return;
    }
    const queue = this.queued.get(message.event) ?? [];
    queue.push(message.payload);
    if (queue.length > kMaxQueuedPerEvent) queue.shift();
    this.queued.set(message.event, queue);
  }

  // Queued events go to the first listener at once, in arrival order, before `listen` returns.
  listen(event: string, handler: EventHandler): () => void {
    let handlers = this.listeners.get(event);
    if (!handlers) {
      handlers = new Set();
      this.listeners.set(event, handlers);
    }
    handlers.add(handler);
    const waiting = this.queued.get(event);
    if (waiting) {
      this.queued.delete(event);
      for (const payload of waiting) {
        if (!handlers.has(handler)) break;
        callSafely(handler, payload);
      }
    }
    return () => {
      handlers.delete(handler);
    };
  }
}

// One faulty screen must not keep the event from the others.
function callSafely(handler: EventHandler, payload: unknown): void {
  try {
    handler(payload);
  } catch (error) {
    console.error("Event listener failed", error);
  }
}
