import type { CommandResult } from "../bridge";

export interface ActionMessage {
  text: string;
  ok: boolean;
}

export const kNoMessage: ActionMessage = { text: "", ok: true };

export const errorText = (error: unknown) =>
  error instanceof Error ? error.message : String(error);

export const errorMessage = (error: unknown): ActionMessage => ({
  text: `Error: ${errorText(error)}`,
  ok: false,
});

export const fromResult = (result: CommandResult): ActionMessage => ({
  text: result.message,
  ok: result.success,
});

// The name an operator knows an account by.
export const displayName = (user: { username: string; email: string }) =>
  user.username || user.email;
