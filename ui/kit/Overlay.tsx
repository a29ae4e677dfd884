import { useEffect, useRef, type ReactNode } from "react";

import { useLayer } from "./layers";
import { backdropRule, overlayZIndex, type OverlayId } from "./overlay-order";
import "./Overlay.css";

// A full-window overlay at its place in the stacking order. A press on the backdrop itself (not
// on the card) or Escape dismisses it when its rule says so and it is the topmost layer.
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
  const zIndex = overlayZIndex(id);
  const isTopmost = useLayer(zIndex, closes ? onDismiss : undefined);
  const cardRef = useRef<HTMLDivElement>(null);

  // The keyboard lands in the overlay.
  useEffect(() => {
    const card = cardRef.current;
    if (card && !card.contains(document.activeElement)) card.focus();
  }, []);

  return (
    <div
      className="overlay"
      data-overlay={id}
      style={{ zIndex }}
      onMouseDown={(e) => {
        if (closes && e.target === e.currentTarget && isTopmost()) onDismiss?.();
      }}
    >
      <div
        ref={cardRef}
        className="overlay-card"
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
      >
        {children}
      </div>
    </div>
  );
}
