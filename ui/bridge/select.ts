import { createHttpTransport, tokenFromUrl } from "./http";
import { createDetachedTransport, type Transport } from "./transport";
import { createWebkitTransport, findWebkitHandler } from "./webkit";

// The desktop window offers a script message handler; serve mode puts a token in the page URL.
export function selectTransport(win: Window | undefined): Transport {
  if (!win) return createDetachedTransport();
  const handler = findWebkitHandler(win);
  if (handler) return createWebkitTransport(handler);
  const token = tokenFromUrl(win.location.href);
  if (token) {
    return createHttpTransport({
      baseUrl: win.location.origin,
      token,
      fetch: win.fetch.bind(win),
      openEventStream: (url, onData) => {
        // EventSource reconnects by itself after a dropped connection.
        const source = new EventSource(url);
        source.onmessage = (event: MessageEvent<unknown>) => {
          if (typeof event.data === "string") onData(event.data);
        };
        return () => source.close();
      },
    });
  }
  return createDetachedTransport();
}
