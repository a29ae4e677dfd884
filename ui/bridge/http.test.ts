import { describe, expect, it, vi } from "vitest";

import { BridgeClient, BridgeError } from "./client";
import { EventHub } from "./events";
import { createHttpTransport, tokenFromUrl, type OpenEventStream } from "./http";

function jsonResponse(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { "Content-Type": "application/json" },
  });
}

// A stand-in for the SSE stream: records the URL and lets the test push `data` texts.
function fakeStream() {
  const state = { url: "", closed: false, push: (_data: string) => {} };
  const open: OpenEventStream = (url, onData) => {
    state.url = url;
    state.push = onData;
    return () => {
      state.closed = true;
    };
  };
  return { state, open };
}

function setup(fetchImpl: typeof fetch) {
  const stream = fakeStream();
  const hub = new EventHub();
  const transport = createHttpTransport({
    baseUrl: "http://127.0.0.1:4810",
    token: "t0k/en+=",
    fetch: fetchImpl,
    openEventStream: stream.open,
  });
  return { stream, hub, client: new BridgeClient(transport, hub), transport };
}

describe("HTTP transport", () => {
  it("posts each message to /bridge with the token header and returns the value", async () => {
    const fetchImpl = vi.fn(async (_url: RequestInfo | URL, init?: RequestInit) => {
      const sent = JSON.parse(String(init?.body)) as { id: number };
      return jsonResponse({ id: sent.id, ok: true, value: true });
    });
    const { client } = setup(fetchImpl as unknown as typeof fetch);

    await expect(client.call("command", "check_lcu")).resolves.toBe(true);

    const [url, init] = fetchImpl.mock.calls[0]!;
    expect(url).toBe("http://127.0.0.1:4810/bridge");
    expect(init?.method).toBe("POST");
    expect((init?.headers as Record<string, string>)["X-Brisvane-Token"]).toBe("t0k/en+=");
    expect(JSON.parse(String(init?.body))).toEqual({
      id: 1,
      kind: "command",
      name: "check_lcu",
      args: {},
    });
  });

  it.each([
    [
      "a failed answer",
      () => jsonResponse({ id: 1, ok: false, error: "LCU not found" }, 400),
      "LCU not found",
    ],
    [
      "a body that is not JSON",
      () => new Response("<html>bad gateway</html>", { status: 502 }),
      "HTTP 502",
    ],
    [
      "a network failure",
      () => Promise.reject(new TypeError("Failed to fetch")),
      "Failed to fetch",
    ],
    [
      "an answer for another request",
      () => jsonResponse({ id: 99, ok: true, value: 1 }),
      "request 99",
    ],
    ["an answer of the wrong shape", () => jsonResponse({ id: 1, value: 1 }), "Malformed"],
  ])("rejects with a BridgeError on %s", async (_name, respond, text) => {
    const { client } = setup((async () => respond()) as unknown as typeof fetch);
    const call = client.call("command", "debug_champ_select");
    await expect(call).rejects.toBeInstanceOf(BridgeError);
    await expect(call).rejects.toThrow(text);
  });

  it("opens the event stream with the token and delivers well-formed events only", () => {
    const { stream, hub } = setup(vi.fn() as unknown as typeof fetch);
    const seen: unknown[] = [];
    hub.listen("auto-status", (p) => seen.push(p));

    expect(stream.state.url).toBe("http://127.0.0.1:4810/bridge/events?token=t0k%2Fen%2B%3D");
    stream.state.push(
      '{"event":"auto-status","payload":{"running":true,"message":"Searching","phase":"lobby"}}',
    );
    stream.state.push("not json");
    stream.state.push('{"payload":{}}');
    stream.state.push(
      '{"event":"auto-status","payload":{"running":false,"message":"Stopped.","phase":"idle"}}',
    );

    expect(seen).toEqual([
      { running: true, message: "Searching", phase: "lobby" },
      { running: false, message: "Stopped.", phase: "idle" },
    ]);
  });

  it("closes the stream and ignores late data when the transport is replaced", () => {
    const { stream, hub, client } = setup(vi.fn() as unknown as typeof fetch);
    const seen: unknown[] = [];
    hub.listen("auto-status", (p) => seen.push(p));
    const push = stream.state.push;

    client.installTransport({ name: "other", send: vi.fn(), connect: () => () => {} });
    push('{"event":"auto-status","payload":{"running":true,"message":"late","phase":""}}');

    expect(stream.state.closed).toBe(true);
    expect(seen).toEqual([]);
  });
});

describe("tokenFromUrl", () => {
  it.each([
    ["http://127.0.0.1:4810/?token=abc123", "abc123"],
    ["http://127.0.0.1:4810/index.html?x=1&token=a%2Bb", "a+b"],
    ["http://127.0.0.1:4810/?token=", null],
    ["http://127.0.0.1:4810/", null],
    ["brisvane://app/index.html", null],
    ["not a url", null],
  ])("%s gives %s", (href, token) => {
    expect(tokenFromUrl(href)).toBe(token);
  });
});
