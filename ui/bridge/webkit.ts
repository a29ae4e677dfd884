import type { AnswerMessage } from "./messages";
import type { Transport } from "./transport";

// The desktop window's script message handler: postMessage returns a Promise of the answer.
export interface WebkitMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

// Events reach the page through window.__brisvaneReceive, which the shell evaluates on the main
// thread, so this transport has no event channel of its own.
export function createWebkitTransport(handler: WebkitMessageHandler): Transport {
  return {
    name: "webkit",
    send: async (message) => (await handler.postMessage(message)) as AnswerMessage,
    connect: () => () => {},
  };
}

export function findWebkitHandler(win: unknown): WebkitMessageHandler | null {
  const handler = (win as { webkit?: { messageHandlers?: { bridge?: unknown } } } | null)?.webkit
    ?.messageHandlers?.bridge;
  if (handler && typeof (handler as WebkitMessageHandler).postMessage === "function") {
    return handler as WebkitMessageHandler;
  }
  return null;
}
