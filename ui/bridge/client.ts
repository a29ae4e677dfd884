import type { EventHub, EventHandler } from "./events";
import { parseAnswer, type MessageKind } from "./messages";
import type { Transport } from "./transport";

export class BridgeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "BridgeError";
  }
}

// Numbers requests, sends them through the current transport and turns answers into values or
// BridgeErrors. The transport can be replaced (tests); events always flow through the one hub.
export class BridgeClient {
  private nextId = 1;
  private disconnect: () => void = () => {};

  constructor(
    private transport: Transport,
    private readonly hub: EventHub,
  ) {
    this.disconnect = transport.connect((event) => hub.deliver(event));
  }

  get transportName(): string {
    return this.transport.name;
  }

  installTransport(transport: Transport): void {
    this.disconnect();
    this.transport = transport;
    this.disconnect = transport.connect((event) => this.hub.deliver(event));
  }

  async call(
    kind: MessageKind,
    name: string,
    args: Record<string, unknown> = {},
  ): Promise<unknown> {
    const id = this.nextId++;
    let raw: unknown;
    try {
      raw = await this.transport.send({ id, kind, name, args });
    } catch (error) {
      throw new BridgeError(error instanceof Error ? error.message : String(error));
    }
    const answer = parseAnswer(raw);
    if (!answer) throw new BridgeError("Malformed answer from the native side");
    // A message the native side could not read at all is answered with a null id.
    const mismatched = answer.id !== id && !(answer.id === null && !answer.ok);
    if (mismatched) throw new BridgeError(`Answer for request ${answer.id} arrived for ${id}`);
    if (!answer.ok) throw new BridgeError(answer.error);
    return answer.value;
  }

  listen(event: string, handler: EventHandler): () => void {
    return this.hub.listen(event, handler);
  }
}
