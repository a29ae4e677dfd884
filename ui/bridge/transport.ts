import type { AnswerMessage, EventMessage, RequestMessage } from "./messages";

// A way of reaching the native side. `send` resolves to the answer message (a failed command is a
// resolved answer with `ok: false`; only a broken transport rejects). `connect` starts delivering
// native events and returns the function that stops it.
export interface Transport {
  readonly name: string;
  send(message: RequestMessage): Promise<AnswerMessage>;
  connect(deliver: (event: EventMessage) => void): () => void;
}

// Used when the page finds no native side at all (opened in a plain browser): every call fails
// with a readable text instead of hanging.
export function createDetachedTransport(): Transport {
  return {
    name: "detached",
    send: (message) =>
      Promise.resolve({
        id: message.id,
        ok: false,
        error: "The Brisvane bridge is not available.",
      }),
    connect: () => () => {},
  };
}
