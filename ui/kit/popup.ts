import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

import { useLayer } from "./layers";
import { overlayZIndex } from "./overlay-order";

// A menu drawn in the top-level layer, placed from its button's rectangle, re-placed on resize
// and scroll, and closed by a mouse press outside the button and the menu or by Escape (it is the
// topmost layer while open).
export function usePopup<P>(place: (button: DOMRect) => P): {
  open: boolean;
  setOpen: (open: boolean | ((o: boolean) => boolean)) => void;
  position: P | null;
  buttonRef: RefObject<HTMLButtonElement | null>;
  menuRef: RefObject<HTMLDivElement | null>;
} {
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<P | null>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const placeRef = useRef(place);
  placeRef.current = place;

  useLayoutEffect(() => {
    if (!open) return;
    const update = () => {
      const button = buttonRef.current;
      if (button) setPosition(placeRef.current(button.getBoundingClientRect()));
    };
    update();
    window.addEventListener("resize", update);
    window.addEventListener("scroll", update, true);
    return () => {
      window.removeEventListener("resize", update);
      window.removeEventListener("scroll", update, true);
    };
  }, [open]);

  useLayer(overlayZIndex("title-bar-menu"), () => setOpen(false), open);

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

  return { open, setOpen, position, buttonRef, menuRef };
}
