import type { ReactNode } from "react";

import { Switch } from "../kit/Switch";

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
      <Switch label={label} checked={checked} onChange={onChange} className="db-toggle" />
    </div>
  );
}
