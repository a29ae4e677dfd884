// What the benchmark puts into the page before the page's own script runs. Nothing here is part
// of the product: the render counter reads React's commits through the hook React offers to its
// developer tools, and the event injector replays status events through the page's own
// EventSource, so the page handles them exactly as it handles the program's.

declare global {
  interface Window {
    __REACT_DEVTOOLS_GLOBAL_HOOK__?: unknown;
    __bench: BenchProbe;
  }
}

export interface BenchProbe {
  framePaintedAt: number | null; // performance.now() once the title bar has been painted
  countRenders: boolean;
  cardMounts: number;
  cardRenders: number;
  cardVisits: number; // visited, but bailed out on equal props
  // Arms a measurement: the next `type` event's timestamp starts it; it ends at the first paint
  // after `done()` holds. `result` then holds the milliseconds.
  arm(type: "click" | "keydown", done: () => boolean): void;
  result: number | null;
  handlersMs: number | null; // of `result`: until the page's handlers of the event were done
  sources: EventSource[];
  // Sends `count` auto-status events spread over `durationMs` through the page's event stream;
  // resolves with what happened meanwhile.
  burst(count: number, durationMs: number): Promise<BurstReport>;
}

export interface BurstReport {
  sentMs: number; // from the first event to the last
  longestFrameMs: number; // the longest gap between two animation frames during the burst
  statusText: string; // the status line afterwards
}

// Runs as an init script: everything it needs is inside it.
export function installProbes(): void {
  const probe = {
    framePaintedAt: null,
    countRenders: false,
    cardMounts: 0,
    cardRenders: 0,
    cardVisits: 0,
    result: null,
    handlersMs: null,
    sources: [],
  } as unknown as BenchProbe;
  window.__bench = probe;

  const afterPaint = (then: () => void) => requestAnimationFrame(() => setTimeout(then, 0));

  // The frame is drawn once the title bar is in the document and a frame has gone by.
  const watch = new MutationObserver(() => {
    if (!document.querySelector("header")) return;
    watch.disconnect();
    afterPaint(() => (probe.framePaintedAt = performance.now()));
  });
  watch.observe(document, { childList: true, subtree: true });

  probe.arm = (type, done) => {
    probe.result = null;
    probe.handlersMs = null;
    const onEvent = (event: Event) => {
      document.removeEventListener(type, onEvent, true);
      const start = event.timeStamp;
      // Listeners on the window run last, after React's on the root and after the microtasks
      // in which React commits a discrete update: the page's handlers are done by then.
      const handled = () => (probe.handlersMs = performance.now() - start);
      const kinds = type === "keydown" ? [type, "input"] : [type];
      for (const t of kinds) window.addEventListener(t, handled);
      // Runs in an animation frame: the frame's paint follows its callbacks, and a task queued
      // now runs after that paint.
      const poll = () => {
        if (!done()) {
          requestAnimationFrame(poll);
          return;
        }
        setTimeout(() => {
          probe.result = performance.now() - start;
          for (const t of kinds) window.removeEventListener(t, handled);
        }, 0);
      };
      // The first frame comes after the page's own handlers of this event have run.
      requestAnimationFrame(poll);
    };
    document.addEventListener(type, onEvent, true);
  };

  // React calls this hook on every commit. A card is a memoised component whose props carry the
  // card's fields; it rendered in a commit when its fiber was visited (a new object for the same
  // name) and did work (React's PerformedWork flag, bit 1).
  let lastRoot: { current: Fiber } | null = null;
  let seen = new Map<string, Fiber>();
  interface Fiber {
    tag: number;
    flags: number;
    alternate: Fiber | null;
    child: Fiber | null;
    sibling: Fiber | null;
    memoizedProps: Record<string, unknown> | null;
  }
  const isCard = (f: Fiber) =>
    (f.tag === 15 || f.tag === 14) &&
    f.memoizedProps !== null &&
    typeof f.memoizedProps === "object" &&
    "name" in f.memoizedProps &&
    "covered" in f.memoizedProps &&
    "badge" in f.memoizedProps;
  const walk = (root: { current: Fiber }, count: boolean) => {
    const next = new Map<string, Fiber>();
    const stack: Fiber[] = [root.current];
    while (stack.length) {
      const f = stack.pop() as Fiber;
      if (isCard(f)) {
        const name = String(f.memoizedProps?.["name"]);
        // The same object as in the last commit: its parent bailed out and React never
        // visited it.
        if (count && seen.get(name) !== f) {
          if (f.alternate === null) probe.cardMounts++;
          else if ((f.flags & 1) === 1) probe.cardRenders++;
          else probe.cardVisits++;
        }
        next.set(name, f);
      }
      if (f.sibling) stack.push(f.sibling);
      if (f.child) stack.push(f.child);
    }
    seen = next;
  };
  let counting = false;
  Object.defineProperty(probe, "countRenders", {
    get: () => counting,
    set: (on: boolean) => {
      // A fresh baseline, so fibers left from before counting began are not taken as visited.
      if (on && !counting && lastRoot) walk(lastRoot, false);
      counting = on;
    },
  });
  let nextId = 1;
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    isDisabled: false,
    renderers: new Map(),
    inject: () => nextId++,
    checkDCE: () => {},
    onScheduleFiberRoot: () => {},
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
    onCommitFiberRoot: (_id: number, root: { current: Fiber }) => {
      lastRoot = root;
      if (counting) walk(root, true);
    },
  };

  // Keep every EventSource the page opens, to replay events through it.
  const Native = window.EventSource;
  window.EventSource = class extends Native {
    constructor(url: string | URL, init?: EventSourceInit) {
      super(url, init);
      probe.sources.push(this);
    }
  };

  const kMessages: [string, string][] = [
    ["Phase → ChampSelect", "champselect"],
    ["LCU client refreshed for champ select", "champselect"],
    ["Pre-hovering pick Ahri action_id=16 ok=true", "champselect"],
    ["Waiting for ban turn...", "champselect"],
    ["Locking ban Teemo cid=17 action_id=3", "champselect"],
    ["Ban lock result: true", "champselect"],
    ["Waiting for pick turn...", "champselect"],
    ["Locking in Ahri cid=103 action_id=16", "champselect"],
    ["Pick lock result: true", "champselect"],
    ["All done! Good luck!", "champselect"],
  ];
  probe.burst = (count, durationMs) =>
    new Promise((resolve) => {
      const source = probe.sources[probe.sources.length - 1];
      if (!source) throw new Error("the page opened no event stream");
      const start = performance.now();
      let sent = 0;
      let lastFrame = start;
      let longest = 0;
      let done = false;
      const frame = (t: number) => {
        longest = Math.max(longest, t - lastFrame);
        lastFrame = t;
        if (!done) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      // Each task sends the events due by now, as a stream delivers what has arrived.
      const step = () => {
        const due = Math.min(count, Math.ceil(((performance.now() - start) / durationMs) * count));
        for (; sent < due; sent++) {
          const [message, phase] = kMessages[sent % kMessages.length] as [string, string];
          const payload = {
            running: true,
            message: `${message} #${sent}`,
            phase,
          };
          source.dispatchEvent(
            new MessageEvent("message", {
              data: JSON.stringify({ event: "auto-status", payload }),
            }),
          );
        }
        if (sent < count) {
          setTimeout(step, 0);
          return;
        }
        const sentMs = performance.now() - start;
        afterPaint(() => {
          done = true;
          const status = document.querySelector(".workspace-foot [aria-live]");
          resolve({
            sentMs,
            longestFrameMs: longest,
            statusText: status?.textContent ?? "",
          });
        });
      };
      step();
    });
}
