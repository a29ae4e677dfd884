import { useState } from "react";

import type { AdminCommands, AdminUser } from "../bridge/admin-commands";
import { errorMessage, fromResult, kNoMessage, type ActionMessage } from "./messages";

const kAudiences = [
  { key: "all", label: "All users", sub: "Guests and logged-in users" },
  { key: "admin", label: "Admins only", sub: "Private admin notices" },
  { key: "users", label: "Specific users", sub: "Pick exact accounts below" },
] as const;

type AudienceKey = (typeof kAudiences)[number]["key"];

export function matchingUsers(users: readonly AdminUser[], search: string): AdminUser[] {
  const needle = search.toLowerCase();
  return users.filter(
    (u) => u.username.toLowerCase().includes(needle) || u.email.toLowerCase().includes(needle),
  );
}

export function AnnouncementTab({
  users,
  loading,
  commands,
  setMessage,
}: {
  users: readonly AdminUser[];
  loading: boolean;
  commands: AdminCommands;
  setMessage(message: ActionMessage): void;
}) {
  const [text, setText] = useState("");
  const [audience, setAudience] = useState<AudienceKey>("all");
  const [selected, setSelected] = useState<string[]>([]);
  const [search, setSearch] = useState("");
  const [busy, setBusy] = useState(false);
  const message = text.trim();
  const chosen = kAudiences.find((a) => a.key === audience)!;

  const publish = async () => {
    setMessage(kNoMessage);
    if (audience === "users" && message !== "" && selected.length === 0)
      return setMessage({
        text: "Choose at least one user for a targeted announcement.",
        ok: false,
      });
    setBusy(true);
    try {
      const sentAudience = message !== "" ? audience : "all";
      const targets = sentAudience === "users" ? selected : [];
      setMessage(fromResult(await commands.setAnnouncement(message, sentAudience, targets)));
    } catch (error) {
      setMessage(errorMessage(error));
    } finally {
      setBusy(false);
    }
  };

  const toggle = (uid: string) =>
    setSelected((s) => (s.includes(uid) ? s.filter((u) => u !== uid) : [...s, uid]));
  const shown = matchingUsers(users, search);

  return (
    <div className="admin-announcement">
      <h3 className="admin-heading">Announcement Banner</h3>
      <p className="admin-help">
        Choose who should see the message. Leave the message empty and publish to clear the current
        announcement.
      </p>
      <textarea
        className="admin-textarea"
        rows={4}
        aria-label="Announcement message"
        placeholder="e.g. Brisvane 1.0.55 is live. Restart and update when ready."
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      <div className="admin-audience-head">
        Audience <strong>{chosen.label}</strong>
      </div>
      <div className="admin-audiences" role="radiogroup" aria-label="Audience">
        {kAudiences.map((a) => (
          <button
            key={a.key}
            type="button"
            role="radio"
            aria-checked={audience === a.key}
            className={`admin-audience ${audience === a.key ? "admin-audience-on" : ""}`}
            onClick={() => setAudience(a.key)}
          >
            <span className="admin-audience-label">{a.label}</span>
            <span className="admin-audience-sub">{a.sub}</span>
          </button>
        ))}
      </div>
      {audience === "users" && (
        <div className="admin-targets">
          <div className="admin-targets-head">
            <input
              type="search"
              placeholder="Search username or email"
              aria-label="Search username or email"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
            <span>{selected.length} selected</span>
          </div>
          {loading ? (
            <p className="admin-empty">Loading users...</p>
          ) : shown.length === 0 ? (
            <p className="admin-empty">No matching users.</p>
          ) : (
            <ul className="admin-target-list">
              {shown.map((u) => (
                <li key={u.uid}>
                  <label className="admin-target">
                    <input
                      type="checkbox"
                      checked={selected.includes(u.uid)}
                      onChange={() => toggle(u.uid)}
                    />
                    <span className="admin-row-name">{u.username || "(no username)"}</span>
                    <span className="admin-row-email">{u.email}</span>
                    {u.is_admin && <span className="admin-target-admin">Admin</span>}
                  </label>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
      <button
        type="button"
        className="btn btn-primary"
        disabled={busy}
        onClick={() => void publish()}
      >
        {message !== "" ? "Publish Announcement" : "Clear Announcement"}
      </button>
    </div>
  );
}
