import type { ActionMessage } from "./messages";

// A result line: green when the answer was a success, red otherwise.
export function ActionLine({ message, testId }: { message: ActionMessage; testId?: string }) {
  if (!message.text) return null;
  return (
    <p
      className={`admin-message ${message.ok ? "admin-message-ok" : "admin-message-error"}`}
      role="status"
      data-testid={testId}
    >
      {message.text}
    </p>
  );
}
