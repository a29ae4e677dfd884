import type { ReactNode } from "react";

import { kMainAreaZ } from "../../kit/overlay-order";

// The floating main area over the workspace (champion picker, Debug Log): a blurred veil and a
// panel that rises into place. A hidden one keeps its content mounted, out of sight and reach.
export function MainArea({
  label,
  hidden = false,
  children,
}: {
  label: string;
  hidden?: boolean;
  children: ReactNode;
}) {
  return (
    <div className="main-area-veil" hidden={hidden} style={{ zIndex: kMainAreaZ }}>
      <section className="main-area" aria-label={label}>
        {children}
      </section>
    </div>
  );
}
