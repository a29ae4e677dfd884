import { createPortal } from "react-dom";

import { overlayZIndex } from "../kit/overlay-order";
import { kRegions, regionLabel } from "./leaderboard";
import { usePopup } from "../kit/popup";

// A region choice whose list opens in the top-level layer, 4 px below the button and at least as
// wide, so the leaderboard's scrolling card never clips it.
export function RegionDropdown({
  value,
  onChange,
  label,
}: {
  value: string;
  onChange: (value: string) => void;
  label: string;
}) {
  const { open, setOpen, position, buttonRef, menuRef } = usePopup((b) => ({
    top: b.bottom + 4,
    left: b.left,
    minWidth: b.width,
  }));
  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className="region-button"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={label}
        onClick={() => setOpen((o) => !o)}
      >
        <span>{regionLabel(value)}</span>
        <span className="region-arrow" aria-hidden="true">
          ▾
        </span>
      </button>
      {open &&
        position &&
        createPortal(
          <div
            ref={menuRef}
            className="region-list"
            role="listbox"
            aria-label={label}
            style={{ ...position, zIndex: overlayZIndex("title-bar-menu") }}
          >
            {kRegions.map((r) => (
              <button
                key={r.value}
                type="button"
                role="option"
                aria-selected={r.value === value}
                className="region-option"
                onClick={() => {
                  onChange(r.value);
                  setOpen(false);
                }}
              >
                <span>{r.label}</span>
                {r.value === value && <span aria-hidden="true">✓</span>}
              </button>
            ))}
          </div>,
          document.body,
        )}
    </>
  );
}
