import type { ReactNode } from "react";

// A labelled on/off switch; `display` replaces the visible label (the accessible name stays).
export function Toggle({
  label,
  display,
  checked,
  onChange,
}: {
  label: string;
  display?: ReactNode;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <div className="db-toggle-row">
      <span className="db-option-label">{display ?? label}</span>
      <button
        type="button"
        role="switch"
        className="db-toggle"
        aria-checked={checked}
        aria-label={label}
        onClick={() => onChange(!checked)}
      >
        <span className="db-toggle-knob" aria-hidden="true" />
      </button>
    </div>
  );
}
