import { describe, expect, it } from "vitest";

import { eventHub } from "./hub";
import { installReceiver } from "./receive";

describe("window.__brisvaneReceive", () => {
  it("hands over events collected before the page's script ran, then delivers directly", () => {
    const win = {
      __brisvaneEarlyEvents: [
        { event: "early-test", payload: 1 },
        { nonsense: true },
        { event: "early-test", payload: 2 },
      ],
    } as unknown as Window;

    installReceiver(win);
    win.__brisvaneReceive?.({ event: "early-test", payload: 3 });
    const seen: unknown[] = [];
    eventHub.listen("early-test", (p) => seen.push(p));
    win.__brisvaneReceive?.({ event: "early-test", payload: 4 });

    expect(seen).toEqual([1, 2, 3, 4]);
    expect(win.__brisvaneEarlyEvents).toBeUndefined();
  });
});
