import type { ReactNode } from "react";

import { backdropRule, overlayZIndex, type OverlayId } from "./overlay-order";
import "./Overlay.css";

// A full-window overlay at its place in the stacking order. A press on the backdrop itself (not
// on the card) dismisses it when its rule says so.
export function Overlay({
  id,
  label,
  onDismiss,
  children,
}: {
  id: OverlayId;
  label: string;
  onDismiss?: () => void;
  children: ReactNode;
}) {
  const closes = backdropRule(id) === "close";
  return (
    <div
      className="overlay"
      data-overlay={id}
      style={{ zIndex: overlayZIndex(id) }}
      onMouseDown={(e) => {
        if (closes && e.target === e.currentTarget) onDismiss?.();
      }}
    >
      <div className="overlay-card" role="dialog" aria-modal="true" aria-label={label}>
        {children}
      </div>
    </div>
  );
}
