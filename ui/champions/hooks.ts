import { useEffect } from "react";

import { useCatalogue } from "./catalogue";
import { championIconUrl, preloadPortraits } from "./portrait";

// The square icon of a name for slots and chips, following the current version.
export function useChampionIconUrl(name: string): string {
  const version = useCatalogue((s) => s.version);
  return championIconUrl(name, version);
}

// Preloads the grid's portraits while `open`; closing or a new grid cancels what is pending.
export function usePreloadPortraits(names: readonly string[], open: boolean): void {
  useEffect(() => (open ? preloadPortraits(names) : undefined), [names, open]);
}
