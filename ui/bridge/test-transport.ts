import type { AnswerMessage, EventMessage, MessageKind, RequestMessage } from "./messages";
import type { Transport } from "./transport";

type Handler = (args: Record<string, unknown>) => unknown;

// An in-memory native side for Vitest: handlers per name answer calls (a thrown error becomes a
// failed answer), every request is recorded, and `emit` pushes events as the native side would.
export class TestTransport implements Transport {
  readonly name = "test";
  readonly requests: RequestMessage[] = [];
  private readonly handlers = new Map<string, Handler>();
  private deliver: ((event: EventMessage) => void) | null = null;

  handle(kind: MessageKind, name: string, handler: Handler): this {
    this.handlers.set(`${kind}:${name}`, handler);
    return this;
  }

  async send(message: RequestMessage): Promise<AnswerMessage> {
    this.requests.push(message);
    const handler = this.handlers.get(`${message.kind}:${message.name}`);
    if (!handler)
      return { id: message.id, ok: false, error: `unknown ${message.kind}: ${message.name}` };
    try {
      return { id: message.id, ok: true, value: (await handler(message.args)) ?? null };
    } catch (error) {
      return {
        id: message.id,
        ok: false,
        error: error instanceof Error ? error.message : String(error),
      };
    }
  }

  connect(deliver: (event: EventMessage) => void): () => void {
    this.deliver = deliver;
    return () => {
      this.deliver = null;
    };
  }

  emit(event: string, payload: unknown): void {
    this.deliver?.({ event, payload });
  }

  names(): string[] {
    return this.requests.map((r) => r.name);
  }
}
