import { joinUrl, pageConfig } from "../lib/page-config";
import { browserTimers, type Timers } from "../lib/periodic";
import { catalogueStore, type CatalogueState } from "./catalogue";
import { championKey, iconKey } from "./keys";

// Data Dragon's square icon for a key; empty when no Data Dragon address is configured.
export function ddragonIconUrl(base: string, version: string, key: string): string {
  return base ? joinUrl(base, `cdn/${version}/img/champion/${key}.png`) : "";
}

// The square icon of a name for slots, chips and lists (key from the name alone).
export function championIconUrl(
  name: string,
  version = catalogueStore.getState().version,
  base = pageConfig().ddragonBaseUrl,
): string {
  return name ? ddragonIconUrl(base, version, iconKey(name)) : "";
}

export interface PortraitUrls {
  src: string; // what the image loads first
  fallback: string; // what it loads when that fails; equal to src without local art
}

// The local cached file first, Data Dragon's icon (key by Data Dragon's list first) after it.
export function portraitUrls(
  name: string,
  state: Pick<CatalogueState, "version" | "keys" | "localArt">,
  base = pageConfig().ddragonBaseUrl,
): PortraitUrls {
  const fallback = ddragonIconUrl(base, state.version, championKey(name, state.keys));
  const local = Object.hasOwn(state.localArt, name) ? state.localArt[name] : undefined;
  return { src: local || fallback, fallback };
}

// The URLs to try in order; empty ones and a repeated fallback are left out.
export function portraitCandidates(urls: PortraitUrls): string[] {
  const list = urls.src ? [urls.src] : [];
  if (urls.fallback && urls.fallback !== urls.src) list.push(urls.fallback);
  return list;
}

export function portraitLetter(name: string): string {
  return name.trim().charAt(0).toUpperCase();
}

export const kPreloadStepMs = 6;
export const kPreloadMaxDelayMs = 900;

export function preloadDelayMs(position: number): number {
  return Math.min(kPreloadStepMs * position, kPreloadMaxDelayMs);
}

// Off-screen loads of grid images, so scrolling the picker finds them decoded. A URL is loaded
// at most once per page load; a cancelled schedule leaves its pending URLs free for later.
export function createPortraitPreloader(
  load: (url: string) => void = loadOffScreen,
  timers: Timers = browserTimers,
) {
  const preloaded = new Set<string>();
  return {
    // Schedules the grid's URLs (in grid order); returns the cancel for the pending ones.
    preload(urls: readonly string[]): () => void {
      const pending = new Set<unknown>();
      urls.forEach((url, position) => {
        if (!url || preloaded.has(url)) return;
        const handle = timers.setTimeout(() => {
          pending.delete(handle);
          if (preloaded.has(url)) return;
          preloaded.add(url);
          load(url);
        }, preloadDelayMs(position));
        pending.add(handle);
      });
      return () => {
        for (const handle of pending) timers.clearTimeout(handle);
        pending.clear();
      };
    },
  };
}

function loadOffScreen(url: string): void {
  const image = new Image();
  image.decoding = "async";
  image.src = url;
}

const pagePreloader = createPortraitPreloader();

// Called by the champion picker when it opens and whenever its grid changes: preloads the
// portraits of `names` in this order. Returns the cancel (picker closed or grid changed).
export function preloadPortraits(names: readonly string[]): () => void {
  const state = catalogueStore.getState();
  return pagePreloader.preload(names.map((name) => portraitUrls(name, state).src));
}
