import { useState } from "react";

import type { AdminCommands } from "../bridge/admin-commands";
import { errorMessage, fromResult, kNoMessage, type ActionMessage } from "./messages";

export function CreateTab({
  commands,
  setMessage,
}: {
  commands: AdminCommands;
  setMessage(message: ActionMessage): void;
}) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [busy, setBusy] = useState(false);

  const create = async () => {
    setMessage(kNoMessage);
    const trimmed = email.trim();
    if (trimmed === "" || !trimmed.includes("@"))
      return setMessage({ text: "Enter a valid email.", ok: false });
    if (password.length < 6)
      return setMessage({ text: "Password must be at least 6 characters.", ok: false });
    if (password !== confirmation)
      return setMessage({ text: "Passwords do not match.", ok: false });
    setBusy(true);
    try {
      const result = await commands.createUser(trimmed, password);
      setMessage(fromResult(result));
      if (result.success) {
        setEmail("");
        setPassword("");
        setConfirmation("");
      }
    } catch (error) {
      setMessage(errorMessage(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="admin-form"
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        void create();
      }}
    >
      <label className="admin-field">
        <span>Email</span>
        <input
          type="email"
          value={email}
          placeholder="player@example.com"
          autoComplete="off"
          onChange={(e) => setEmail(e.target.value)}
        />
      </label>
      <label className="admin-field">
        <span>Password</span>
        <input
          type="password"
          value={password}
          placeholder="At least 6 characters"
          autoComplete="new-password"
          onChange={(e) => setPassword(e.target.value)}
        />
      </label>
      <label className="admin-field">
        <span>Confirm Password</span>
        <input
          type="password"
          value={confirmation}
          placeholder="Repeat password"
          autoComplete="new-password"
          onChange={(e) => setConfirmation(e.target.value)}
        />
      </label>
      <p className="admin-note">⚠ Created accounts are regular users — no debug or admin access.</p>
      <button type="submit" className="btn btn-primary" disabled={busy}>
        Create Account
      </button>
    </form>
  );
}
