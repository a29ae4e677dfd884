// Reading the native side's answers defensively: the shared head of every account, Riot and
// community answer, and the readers every wrapper uses, so a missing or mistyped member reads as
// empty, zero or false, never as a crash.

// The common head of every account, Riot and community answer.
export interface CommandResult {
  success: boolean;
  message: string;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// The answer's members, or none when it is no object.
export function record(value: unknown): Record<string, unknown> {
  return isRecord(value) ? value : {};
}

export const text = (v: unknown) => (typeof v === "string" ? v : "");

// For the operators' lists, whose members the server may send as numbers.
export const textOrNumber = (v: unknown) =>
  typeof v === "string" ? v : typeof v === "number" ? String(v) : "";

export const integer = (v: unknown, fallback = 0) =>
  typeof v === "number" && Number.isFinite(v) ? v : fallback;

export const boolOrNull = (v: unknown) => (typeof v === "boolean" ? v : null);

// A result's head with missing members read as an unsuccessful, silent answer.
export function resultHead(value: unknown): CommandResult {
  const m = record(value);
  return { success: m["success"] === true, message: text(m["message"]) };
}
