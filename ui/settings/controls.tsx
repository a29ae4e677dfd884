import type { ReactNode } from "react";

import { Switch as KitSwitch } from "../kit/Switch";

// The panel's section (a titled block of a tab), its row (a label, a sub-line and a control) and
// its on/off switch.

// A grid of choices, one of them the chosen one.
export interface ChoiceProps<T> {
  chosen: T;
  onChoose: (value: T) => void;
}

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="st-section">
      <h3 className="st-section-title">{title}</h3>
      {children}
    </section>
  );
}

// A section whose body is one grid of choices.
export function GridSection({
  title,
  grid,
  children,
}: {
  title: string;
  grid: string;
  children: ReactNode;
}) {
  return (
    <Section title={title}>
      <div className={grid}>{children}</div>
    </Section>
  );
}

export function Row({
  label,
  sub,
  children,
}: {
  label: string;
  sub?: string;
  children: ReactNode;
}) {
  return (
    <div className="st-row">
      <div className="st-row-text">
        <div className="st-row-label">{label}</div>
        {sub && <div className="st-row-sub">{sub}</div>}
      </div>
      <div className="st-row-control">{children}</div>
    </div>
  );
}

export function Switch(props: {
  label: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return <KitSwitch {...props} className="st-switch" />;
}
