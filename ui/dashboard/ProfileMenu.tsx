import { useEffect, useRef, useState } from "react";

import { kWorkspaceMenuZ } from "../kit/overlay-order";
import { useLayer } from "../kit/layers";
import { activeProfile, useDraft } from "../state/draft";
import { canAddProfile, canDeleteProfile, kMaxProfileNameLength, profileActions } from "./profiles";

interface RenameProps {
  id: string;
  name: string;
  abandoned: { current: boolean };
  onDone: () => void;
}

function RenameField({ id, name, abandoned, onDone }: RenameProps) {
  const [text, setText] = useState(name);
  const done = useRef(false);
  // Enter and leaving the field both commit; whichever comes first wins. Escape, or a press
  // outside the menu (which may blur the field on its way out), abandons.
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit && !abandoned.current) profileActions.rename(id, text);
    onDone();
  };
  return (
    <input
      className="db-profile-rename"
      aria-label="Profile name"
      value={text}
      maxLength={kMaxProfileNameLength}
      autoFocus
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          finish(true);
        } else if (e.key === "Escape") {
          // Only the rename is abandoned: the menu stays open.
          e.preventDefault();
          finish(false);
        }
      }}
      onBlur={() => finish(true)}
    />
  );
}

// The profile drop-down: switch, rename, delete and add draft profiles.
export function ProfileMenu() {
  const profiles = useDraft((s) => s.profiles);
  const active = useDraft(activeProfile);
  const canAdd = useDraft(canAddProfile);
  const canDelete = useDraft(canDeleteProfile);
  const [open, setOpen] = useState(false);
  const [renaming, setRenaming] = useState<string | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const abandoned = useRef(false);
  const startRename = (id: string) => {
    abandoned.current = false;
    setRenaming(id);
  };

  // Escape closes the list, as a press outside does.
  useLayer(
    kWorkspaceMenuZ,
    () => {
      abandoned.current = true;
      setRenaming(null);
      setOpen(false);
    },
    open,
  );

  // A press outside closes the list and abandons a rename.
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) {
        abandoned.current = true;
        setRenaming(null);
        setOpen(false);
      }
    };
    document.addEventListener("mousedown", onPress, true);
    return () => document.removeEventListener("mousedown", onPress, true);
  }, [open]);

  return (
    <div className="db-profile-menu" ref={root}>
      <button
        type="button"
        className="db-select-button"
        aria-expanded={open}
        aria-label={`Draft profile: ${active.name || "Default"}`}
        onClick={() => {
          setRenaming(null);
          setOpen(!open);
        }}
      >
        <span>{active.name || "Default"}</span>
        <span className="db-caret" aria-hidden="true">
          ⌄
        </span>
      </button>
      {open && (
        <div className="db-profile-list">
          <ul className="db-profile-rows" aria-label="Draft profiles">
            {profiles.map((profile) => (
              <li
                key={profile.id}
                className="db-profile-row"
                aria-current={profile.id === active.id ? "true" : undefined}
              >
                {renaming === profile.id ? (
                  <RenameField
                    id={profile.id}
                    name={profile.name}
                    abandoned={abandoned}
                    onDone={() => setRenaming(null)}
                  />
                ) : (
                  <button
                    type="button"
                    className="db-profile-pick"
                    aria-label={profile.name}
                    onClick={() => {
                      profileActions.activate(profile.id);
                      setOpen(false);
                    }}
                  >
                    <span className="db-profile-check" aria-hidden="true">
                      {profile.id === active.id ? "✓" : ""}
                    </span>
                    {profile.name}
                  </button>
                )}
                <button
                  type="button"
                  className="db-icon-button"
                  aria-label={`Rename ${profile.name}`}
                  onClick={() => startRename(profile.id)}
                >
                  ✏
                </button>
                {canDelete && (
                  <button
                    type="button"
                    className="db-icon-button db-danger"
                    aria-label={`Delete ${profile.name}`}
                    onClick={() => {
                      if (renaming === profile.id) setRenaming(null);
                      profileActions.remove(profile.id);
                    }}
                  >
                    ✕
                  </button>
                )}
              </li>
            ))}
          </ul>
          {canAdd && (
            <button type="button" className="db-profile-new" onClick={() => profileActions.add()}>
              + New Profile
            </button>
          )}
        </div>
      )}
    </div>
  );
}
