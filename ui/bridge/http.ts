import { parseEvent, type AnswerMessage } from "./messages";
import type { Transport } from "./transport";

// Opens a Server-Sent Events stream, hands every `data` text to `onData` and returns the function
// that closes it. The page passes an EventSource-based one; tests pass their own.
export type OpenEventStream = (url: string, onData: (data: string) => void) => () => void;

export interface HttpTransportOptions {
  baseUrl: string; // origin the page was served from, e.g. "http://127.0.0.1:5173"
  token: string;
  fetch: typeof fetch;
  openEventStream: OpenEventStream;
}

// Serve mode: one POST per message, events over Server-Sent Events.
export function createHttpTransport(options: HttpTransportOptions): Transport {
  const { baseUrl, token } = options;
  return {
    name: "http",
    async send(message) {
      const response = await options.fetch(new URL("/bridge", baseUrl).toString(), {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-Brisvane-Token": token },
        body: JSON.stringify(message),
      });
      // Rejections from the dispatcher come as JSON answers with any status; anything that is not
      // JSON (a proxy page, an empty body) is a broken transport.
      let body: unknown;
      try {
        body = await response.json();
      } catch {
        throw new Error(`Bridge request failed with HTTP ${response.status}`);
      }
      return body as AnswerMessage;
    },
    connect(deliver) {
      const url = new URL("/bridge/events", baseUrl);
      url.searchParams.set("token", token);
      let open = true;
      const close = options.openEventStream(url.toString(), (data) => {
        if (!open) return;
        let raw: unknown;
        try {
          raw = JSON.parse(data);
        } catch {
          return;
        }
        const message = parseEvent(raw);
        if (message) deliver(message);
      });
      return () => {
        open = false;
        close();
      };
    },
  };
}

export function tokenFromUrl(href: string): string | null {
  try {
    const token = new URL(href).searchParams.get("token");
    return token ? token : null;
  } catch {
    return null;
  }
}
