import { describe, expect, it, vi } from "vitest";

import { EventHub, kMaxQueuedPerEvent } from "./events";

const status = (message: string) => ({ event: "auto-status", payload: { message } });

describe("EventHub", () => {
  it("keeps events that arrive before any listener and hands them over in order", () => {
    const hub = new EventHub();
    hub.deliver(status("one"));
    hub.deliver({ event: "window-resized", payload: { maximized: true } });
    hub.deliver(status("two"));

    const seen: unknown[] = [];
    hub.listen("auto-status", (p) => seen.push(p));
    hub.deliver(status("three"));

    expect(seen).toEqual([{ message: "one" }, { message: "two" }, { message: "three" }]);

    // After boot, the other event's queue was left alone, and the heard ones are not replayed.
    hub.endReplay();
    const resized: unknown[] = [];
    hub.listen("window-resized", (p) => resized.push(p));
    const late: unknown[] = [];
    hub.listen("auto-status", (p) => late.push(p));
    expect(resized).toEqual([{ maximized: true }]);
    expect(late).toEqual([]);
  });

  it("replays what arrived before boot ended to every subscriber of the boot", () => {
    const hub = new EventHub();
    hub.deliver(status("before anyone"));
    const first: unknown[] = [];
    hub.listen("auto-status", (p) => first.push(p));
    hub.deliver(status("after the first"));
    const second: unknown[] = [];
    hub.listen("auto-status", (p) => second.push(p));
    hub.endReplay();
    hub.deliver(status("after boot"));

    const all = [
      { message: "before anyone" },
      { message: "after the first" },
      { message: "after boot" },
    ];
    expect(first).toEqual(all);
    expect(second).toEqual(all);
  });

  it("queues again once the last listener is gone", () => {
    const hub = new EventHub();
    hub.endReplay();
    const first: unknown[] = [];
    const stop = hub.listen("auto-status", (p) => first.push(p));
    stop();
    hub.deliver(status("while nobody listens"));

    const second: unknown[] = [];
    hub.listen("auto-status", (p) => second.push(p));
    expect(first).toEqual([]);
    expect(second).toEqual([{ message: "while nobody listens" }]);
  });

  it("bounds the queue of an event nobody listens to, dropping the oldest", () => {
    const hub = new EventHub();
    for (let i = 0; i < kMaxQueuedPerEvent + 5; i++) hub.deliver(status(String(i)));
    const seen: { message: string }[] = [];
    hub.listen("auto-status", (p) => seen.push(p as { message: string }));
    expect(seen).toHaveLength(kMaxQueuedPerEvent);
    expect(seen[0]?.message).toBe("5");
    expect(seen.at(-1)?.message).toBe(String(kMaxQueuedPerEvent + 4));
  });

  it("a throwing listener does not keep the event from the others", () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const hub = new EventHub();
    const seen: unknown[] = [];
    hub.listen("auto-status", () => {
      throw new Error("broken screen");
    });
    hub.listen("auto-status", (p) => seen.push(p));
    hub.deliver(status("x"));
    expect(seen).toEqual([{ message: "x" }]);
    expect(logged).toHaveBeenCalledOnce();
    logged.mockRestore();
  });
});
