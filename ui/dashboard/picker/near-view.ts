import { createContext, useContext, useEffect, useState, type RefObject } from "react";

// Which cards of the picker's grid are on screen, so that a card loads its portrait only then: opening the picker loads the visible rows' images at once, and the
// preload fetches the rest in grid order instead of every card asking for its own at once.
// A card that has been near view stays so; a hidden card never is.

export interface NearViewWatcher {
  // Calls `onNear` once `element` comes on screen; returns the cancel.
  watch(element: Element, onNear: () => void): () => void;
  // Stops watching every element (the grid is gone).
  disconnect(): void;
}

export function createNearViewWatcher(): NearViewWatcher | null {
  if (typeof IntersectionObserver === "undefined") return null;
  const waiting = new Map<Element, () => void>();
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        const onNear = waiting.get(entry.target);
        waiting.delete(entry.target);
        observer.unobserve(entry.target);
        onNear?.();
      }
    },
    // Against the window: the grid's scrolling area clips what it does not show.
    { root: null },
  );
  return {
    watch(element, onNear) {
      waiting.set(element, onNear);
      observer.observe(element);
      return () => {
        waiting.delete(element);
        observer.unobserve(element);
      };
    },
    disconnect() {
      waiting.clear();
      observer.disconnect();
    },
  };
}

// The grid's watcher; none where the browser cannot tell, and then every card counts as near.
export const NearViewContext = createContext<NearViewWatcher | null>(null);

export function useNearView(ref: RefObject<Element | null>): boolean {
  const watcher = useContext(NearViewContext);
  const [near, setNear] = useState(watcher === null);
  useEffect(() => {
    const element = ref.current;
    if (near || !watcher || !element) return;
    return watcher.watch(element, () => setNear(true));
  }, [near, watcher, ref]);
  return near || watcher === null;
}
