import { useEffect } from "react";

import { preloadPortraits } from "./portrait";

// Preloads the grid's portraits while `open`; closing or a new grid cancels what is pending.
export function usePreloadPortraits(names: readonly string[], open: boolean): void {
  useEffect(() => (open ? preloadPortraits(names) : undefined), [names, open]);
}
