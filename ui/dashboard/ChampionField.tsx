import { useId, useState } from "react";

import { useCatalogue } from "../champions";

// The catalogue's spelling when the text names a champion in any letter case, else the trimmed
// text as typed (a champion the catalogue does not know yet is still allowed).
export function canonicalChampion(text: string, names: readonly string[]): string {
  const trimmed = text.trim();
  const lower = trimmed.toLowerCase();
  return names.find((n) => n.toLowerCase() === lower) ?? trimmed;
}

export function matchingChampions(text: string, names: readonly string[]): string[] {
  const needle = text.trim().toLowerCase();
  return needle ? names.filter((n) => n.toLowerCase().includes(needle)) : [...names];
}

// A text field with a drop-down of matching champion names, for the role plans.
export function ChampionField({
  label,
  hint,
  value,
  onCommit,
}: {
  label: string;
  hint: string; // shown while the field is empty
  value: string;
  onCommit: (champion: string) => void;
}) {
  const names = useCatalogue((s) => s.names);
  const [text, setText] = useState<string | null>(null); // null while not editing
  const [open, setOpen] = useState(false);
  const listId = useId();
  const shown = text ?? value;
  const matches = open ? matchingChampions(text ?? "", names) : [];

  const commit = (champion: string) => {
    setOpen(false);
    setText(null);
    const next = canonicalChampion(champion, names);
    if (next !== value) onCommit(next);
  };

  return (
    <div className="db-field" data-open={open}>
      <input
        className="db-field-input"
        aria-label={label}
        role="combobox"
        aria-expanded={open}
        aria-controls={listId}
        aria-autocomplete="list"
        placeholder={hint}
        value={shown}
        onFocus={() => {
          setText(value);
          setOpen(true);
        }}
        onChange={(e) => {
          setText(e.target.value);
          setOpen(true);
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            commit(matches[0] ?? shown);
          } else if (e.key === "Escape") {
            setOpen(false);
          }
        }}
        onBlur={() => {
          if (text !== null) commit(text);
        }}
      />
      <span className="db-field-arrow" aria-hidden="true">
        ⌄
      </span>
      {open && (
        <ul className="db-field-list" id={listId} role="listbox" aria-label={`${label} champions`}>
          {matches.length === 0 && <li className="db-field-empty">No champion found</li>}
          {matches.map((name) => (
            <li
              key={name}
              role="option"
              aria-selected={name === value}
              className="db-field-option"
              // Pressing an option must not blur the field first, which would commit the text.
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => commit(name)}
            >
              <span className="db-field-check" aria-hidden="true">
                {name === value ? "✓" : ""}
              </span>
              {name}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
