import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";

import { overlayZIndex } from "./overlay-order";

interface Anchor {
  top: number;
  right: number;
}

// 7 px below the button, right edges aligned, never closer than 8 px to the window edge.
export function anchorBelow(button: DOMRect, windowWidth: number): Anchor {
  return { top: button.bottom + 7, right: Math.max(8, windowWidth - button.right) };
}

// The account button in its guest form. Signing in and the settings overlay arrive with the
// account screens; until then the menu only says who is using the page.
export function AccountMenu() {
  const [open, setOpen] = useState(false);
  const [anchor, setAnchor] = useState<Anchor | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const button = buttonRef.current;
      if (button) setAnchor(anchorBelow(button.getBoundingClientRect(), window.innerWidth));
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (buttonRef.current?.contains(target) || menuRef.current?.contains(target)) return;
      setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open]);

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className="account-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <span className="account-avatar" aria-hidden="true">
          👤
        </span>
        <span className="account-name">Login / Sign Up</span>
        <svg className="account-caret" viewBox="0 0 10 6" aria-hidden="true">
          <path d="M1 1l4 4 4-4" />
        </svg>
      </button>
      {open &&
        anchor &&
        createPortal(
          <div
            ref={menuRef}
            className="account-menu"
            role="menu"
            aria-label="Account"
            style={{
              top: anchor.top,
              right: anchor.right,
              zIndex: overlayZIndex("title-bar-menu"),
            }}
          >
            <div className="account-menu-header">
              <span className="account-menu-avatar" aria-hidden="true">
                👤
              </span>
              <div>
                <div className="account-menu-name">Guest</div>
                <div className="account-menu-state">Not logged in</div>
              </div>
            </div>
          </div>,
          document.body,
        )}
    </>
  );
}
