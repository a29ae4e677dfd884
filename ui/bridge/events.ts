import type { EventMessage } from "./messages";

export type EventHandler = (payload: unknown) => void;

// Events can arrive before the screens that want them have subscribed (the native side pushes
// during boot, and after a reload during a run). Until boot has made its subscriptions, every
// event is kept, per event name, and handed to each listener that appears, so every subscriber
// of the boot sees the same history. After that, an event nobody listens to still waits for its
// first listener. The wait is bounded so an event nobody ever listens to cannot grow the page's
// memory forever; the oldest are dropped first.
export const kMaxQueuedPerEvent = 200;

export class EventHub {
  private readonly listeners = new Map<string, Set<EventHandler>>();
  private readonly queued = new Map<string, unknown[]>();
  private replaying = true;

  deliver(message: EventMessage): void {
    const handlers = this.listeners.get(message.event);
    const heard = handlers !== undefined && handlers.size > 0;
    if (heard) {
      for (const handler of [...handlers]) callSafely(handler, message.payload);
    }
    if (heard && !this.replaying) return;
    const queue = this.queued.get(message.event) ?? [];
    queue.push(message.payload);
    if (queue.length > kMaxQueuedPerEvent) queue.shift();
    this.queued.set(message.event, queue);
  }

  // Kept events go to the new listener at once, in arrival order, before `listen` returns.
  listen(event: string, handler: EventHandler): () => void {
    let handlers = this.listeners.get(event);
    if (!handlers) {
      handlers = new Set();
      this.listeners.set(event, handlers);
    }
    handlers.add(handler);
    const waiting = this.queued.get(event);
    if (waiting) {
      if (!this.replaying) this.queued.delete(event);
      for (const payload of [...waiting]) {
        if (!handlers.has(handler)) break;
        callSafely(handler, payload);
      }
    }
    return () => {
      handlers.delete(handler);
    };
  }

  // Boot has subscribed: what was heard is forgotten, what nobody heard keeps waiting.
  endReplay(): void {
    if (!this.replaying) return;
    this.replaying = false;
    for (const [event, handlers] of this.listeners) {
      if (handlers.size > 0) this.queued.delete(event);
    }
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
