import { useEffect, useRef, type ReactNode } from "react";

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
  const cardRef = useRef<HTMLDivElement>(null);
  const dismissRef = useRef(onDismiss);
  dismissRef.current = onDismiss;

  // The keyboard lands in the overlay, and Escape does what a backdrop press does.
  useEffect(() => {
    const card = cardRef.current;
    if (card && !card.contains(document.activeElement)) card.focus();
    if (!closes) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") dismissRef.current?.();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [closes]);

  return (
    <div
      className="overlay"
      data-overlay={id}
      style={{ zIndex: overlayZIndex(id) }}
      onMouseDown={(e) => {
        if (closes && e.target === e.currentTarget) onDismiss?.();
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
