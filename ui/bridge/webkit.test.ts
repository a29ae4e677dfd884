import { describe, expect, it, vi } from "vitest";

import { BridgeClient, BridgeError } from "./client";
import { EventHub } from "./events";
import type { RequestMessage } from "./messages";
import { selectTransport } from "./select";
import { createWebkitTransport, findWebkitHandler } from "./webkit";

// A fake of window.webkit.messageHandlers.bridge: answers through `reply`.
function fakeHandler(reply: (m: RequestMessage) => unknown) {
  const posted: RequestMessage[] = [];
  const handler = {
    postMessage: vi.fn(async (m: unknown) => {
      posted.push(m as RequestMessage);
      return reply(m as RequestMessage);
    }),
  };
  return { handler, posted };
}

describe("WebKit transport", () => {
  it("posts the message object itself and resolves to the answer's value", async () => {
    const { handler, posted } = fakeHandler((m) => ({ id: m.id, ok: true, value: "1.0.68" }));
    const client = new BridgeClient(createWebkitTransport(handler), new EventHub());

    await expect(client.call("shell", "app.version")).resolves.toBe("1.0.68");
    await client.call("shell", "opener.open_url", { url: "https://example.org" });

    expect(posted).toEqual([
      { id: 1, kind: "shell", name: "app.version", args: {} },
      { id: 2, kind: "shell", name: "opener.open_url", args: { url: "https://example.org" } },
    ]);
  });

  it.each([
    [
      "a rejection of the command",
      (m: RequestMessage) => ({ id: m.id, ok: false, error: "Main window was not found." }),
      "Main window was not found.",
    ],
    [
      "a malformed-message answer with a null id",
      () => ({ id: null, ok: false, error: "unknown kind" }),
      "unknown kind",
    ],
    ["an answer that is not an object", () => "oops", "Malformed"],
    [
      "a handler that throws",
      () => {
        throw new Error("handler gone");
      },
      "handler gone",
    ],
  ])("rejects with the text on %s", async (_name, reply, text) => {
    const { handler } = fakeHandler(reply);
    const call = new BridgeClient(createWebkitTransport(handler), new EventHub()).call(
      "command",
      "hide_main_window",
    );
    await expect(call).rejects.toBeInstanceOf(BridgeError);
    await expect(call).rejects.toThrow(text);
  });

  it.each([
    [
      "a handler with postMessage",
      { webkit: { messageHandlers: { bridge: { postMessage: () => {} } } } },
      true,
    ],
    [
      "a handler of another name",
      { webkit: { messageHandlers: { other: { postMessage: () => {} } } } },
      false,
    ],
    ["a bridge without postMessage", { webkit: { messageHandlers: { bridge: {} } } }, false],
    ["no webkit at all", {}, false],
  ])("finds the handler only when present: %s", (_name, win, found) => {
    expect(findWebkitHandler(win) !== null).toBe(found);
  });
});

describe("transport selection", () => {
  const location = (href: string) => ({ href, origin: new URL(href).origin });

  it.each([
    [
      "WebKit wins over a token",
      {
        webkit: { messageHandlers: { bridge: { postMessage: () => {} } } },
        location: location("brisvane://app/index.html?token=x"),
      },
      "webkit",
    ],
    [
      "a token selects HTTP",
      { location: location("http://127.0.0.1:4810/?token=abc"), fetch: () => {} },
      "http",
    ],
    [
      "neither leaves the page detached",
      { location: location("http://127.0.0.1:1420/") },
      "detached",
    ],
  ])("%s", (_name, win, name) => {
    expect(selectTransport(win as unknown as Window).name).toBe(name);
  });

  it("a detached page answers every call with a failure instead of hanging", async () => {
    const client = new BridgeClient(selectTransport(undefined), new EventHub());
    await expect(client.call("command", "check_lcu")).rejects.toThrow("not available");
  });
});
