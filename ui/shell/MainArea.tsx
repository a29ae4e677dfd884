import type { ReactNode } from "react";

import { kMainAreaZ } from "./overlay-order";

// The floating main area over the workspace (champion picker, Debug Log): a blurred veil and a
// panel that rises into place.
export function MainArea({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="main-area-veil" style={{ zIndex: kMainAreaZ }}>
      <section className="main-area" aria-label={label}>
        {children}
      </section>
    </div>
  );
}
