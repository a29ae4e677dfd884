import { useState } from "react";

import { Emblem } from "../kit/Emblem";
import { appStore } from "../state/app";
import { sessionStore } from "../state/session";
import { accountCommands } from "../bridge";
import { errorText } from "./rules";
import { FormMessages } from "./FormMessages";
import "./account.css";

export async function chooseUsername(typed: string): Promise<string | null> {
  const name = typed.trim();
  if (name === "") return "Username cannot be empty.";
  const { uid, idToken } = sessionStore.getState().session;
  try {
    const result = await accountCommands.setUsername(uid, idToken, name);
    if (!result.success) return result.message;
  } catch (failure) {
    return `Error: ${errorText(failure)}`;
  }
  const now = sessionStore.getState().session;
  if (now.uid !== uid) return null;
  sessionStore.setState({ session: { ...now, username: name, needsUsername: false } });
  appStore.setState({ view: "app" });
  return null;
}

export function UsernameScreen() {
  const [name, setName] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (busy) return;
    setBusy(true);
    setError("");
    const problem = await chooseUsername(name);
    setBusy(false);
    if (problem !== null) setError(problem);
  };
  return (
    <div className="acct-screen" data-testid="username-screen">
      <div className="acct-screen-card">
        <div className="acct-mark">
          <Emblem size={40} />
        </div>
        <h2 className="dialog-title acct-title">Choose a Username</h2>
        <p className="acct-help acct-centered">
          Letters, numbers, and underscores only. 3–20 characters.
        </p>
        <label className="acct-label">
          Username
          <input
            className="acct-input"
            placeholder="e.g. zephyrix"
            maxLength={20}
            autoFocus
            value={name}
            onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") void submit();
            }}
          />
        </label>
        <FormMessages error={error} />
        <button
          type="button"
          className="btn btn-primary acct-primary"
          disabled={busy}
          onClick={() => void submit()}
        >
          {busy ? "..." : "Continue →"}
        </button>
      </div>
    </div>
  );
}
