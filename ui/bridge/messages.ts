// The JSON messages every transport carries between the page and the native side.

export type JsonValue =
  null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

export type MessageKind = "command" | "shell";

export interface RequestMessage {
  id: number;
  kind: MessageKind;
  name: string;
  args: Record<string, unknown>;
}

export type AnswerMessage =
  { id: number | null; ok: true; value: unknown } | { id: number | null; ok: false; error: string };

export interface EventMessage {
  event: string;
  payload: unknown;
}

// Anything a transport hands back is checked before it is trusted: a native fault or a proxy in
// the way must surface as a rejected call, never as a value of the wrong shape.
export function parseAnswer(raw: unknown): AnswerMessage | null {
  if (typeof raw !== "object" || raw === null) return null;
  const m = raw as Record<string, unknown>;
  const id = m["id"];
  if (id !== null && typeof id !== "number") return null;
  if (m["ok"] === true) return { id, ok: true, value: m["value"] ?? null };
  if (m["ok"] === false) {
    const error = m["error"];
    return { id, ok: false, error: typeof error === "string" ? error : "Unknown bridge error" };
  }
  return null;
}

export function parseEvent(raw: unknown): EventMessage | null {
  if (typeof raw !== "object" || raw === null) return null;
  const m = raw as Record<string, unknown>;
  const event = m["event"];
  if (typeof event !== "string" || event === "") return null;
  return { event, payload: m["payload"] ?? null };
}
