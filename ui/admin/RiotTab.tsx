import { useState } from "react";

import { announceRiotKeyUpdated } from "../lib/riot-key-updated";
import { ActionLine } from "./ActionLine";
import type { AdminCommands } from "../bridge/admin-commands";
import { errorMessage, fromResult, kNoMessage, type ActionMessage } from "./messages";

// Riot's development and production keys alike begin with this.
export const kRiotKeyPrefix = "RGAPI-";

export function RiotTab({ commands }: { commands: AdminCommands }) {
  const [key, setKey] = useState("");
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<ActionMessage>(kNoMessage);

  const save = async () => {
    const trimmed = key.trim();
    if (!trimmed.startsWith(kRiotKeyPrefix))
      return setMessage({ text: `Key must start with ${kRiotKeyPrefix}`, ok: false });
    setSaving(true);
    setMessage(kNoMessage);
    try {
      const result = await commands.saveRiotKey(trimmed);
      setMessage(fromResult(result));
      if (result.success) {
        setKey("");
        announceRiotKeyUpdated();
      }
    } catch (error) {
      setMessage(errorMessage(error));
    } finally {
      setSaving(false);
    }
  };

  return (
    <form
      className="admin-form"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
    >
      <h3 className="admin-heading">Riot API Key</h3>
      <p className="admin-help">
        Riot issues keys on its developer portal. They are free, and development keys expire every
        24 hours, so paste a fresh one here each day.
      </p>
      <label className="admin-field">
        <span>API Key</span>
        <input
          type="password"
          value={key}
          placeholder={`${kRiotKeyPrefix}xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx`}
          autoComplete="off"
          spellCheck={false}
          onChange={(e) => setKey(e.target.value)}
        />
      </label>
      <button type="submit" className="btn btn-primary" disabled={saving}>
        {saving ? "Saving..." : "Save Key"}
      </button>
      <ActionLine message={message} testId="riot-key-message" />
    </form>
  );
}
