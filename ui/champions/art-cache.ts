import { commands, listen, shell, type ArtCacheChampion } from "../bridge";
import { browserTimers, type Timers } from "../lib/periodic";
import { catalogueStore, type CatalogueState } from "./catalogue";
import { artCacheKey } from "./keys";

export const kArtCacheSettleMs = 4500;

export interface ArtCacheDeps {
  timers: Timers;
  prepare(version: string, champions: ArtCacheChampion[]): Promise<Record<string, string>>;
  fileUrl(path: string): Promise<string>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

const defaultDeps: ArtCacheDeps = {
  timers: browserTimers,
  prepare: commands.prepareChampionArtCache,
  fileUrl: shell.asset.fileUrl,
  listen,
};

export interface ArtCacheUpdate {
  version: string;
  images: Record<string, string>;
}

export function parseArtCacheUpdate(payload: unknown): ArtCacheUpdate | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { version, images } = payload as Record<string, unknown>;
  if (typeof version !== "string") return null;
  if (typeof images !== "object" || images === null || Array.isArray(images)) return null;
  const paths: Record<string, string> = {};
  for (const [name, path] of Object.entries(images))
    if (typeof path === "string") paths[name] = path;
  return { version, images: paths };
}

export function artCacheRequest(state: CatalogueState): ArtCacheChampion[] {
  return state.names.map((name) => ({ name, key: artCacheKey(name, state.keys) }));
}

// Keeps the local-art map filled from the native icon cache. The cache is asked 4.5 s after the
// version, the name list and the key map last changed, so that the first screen is not delayed
// and a burst of list updates costs one call; progress events fill in icons as they download.
// Answers that arrive after the inputs changed again (or after the teardown) are dropped, and
// every failure leaves the page on its Data Dragon fallbacks.
export function startArtCache(overrides: Partial<ArtCacheDeps> = {}): () => void {
  const deps = { ...defaultDeps, ...overrides };
  let stopped = false;
  let generation = 0; // bumped on every change of the inputs
  let timer: unknown = null;

  // Paths become loadable URLs one by one; a path the shell refuses is simply left out. Progress
  // events repeat every icon downloaded so far, so each path is asked for once and remembered.
  const urlByPath = new Map<string, Promise<string | null>>();
  const urlOf = (path: string) => {
    let url = urlByPath.get(path);
    if (url === undefined) {
      url = deps.fileUrl(path).catch(() => null);
      urlByPath.set(path, url);
    }
    return url;
  };
  const toUrls = async (paths: Record<string, string>) => {
    const entries = await Promise.all(
      Object.entries(paths).map(async ([name, path]) => [name, await urlOf(path)] as const),
    );
    return Object.fromEntries(entries.filter((e): e is readonly [string, string] => e[1] !== null));
  };

  const ask = async () => {
    timer = null;
    const asked = generation;
    const state = catalogueStore.getState();
    const still = () => !stopped && generation === asked;
    try {
      const paths = await deps.prepare(state.version, artCacheRequest(state));
      if (!still() || Object.keys(paths).length === 0) return;
      const urls = await toUrls(paths);
      if (still()) catalogueStore.getState().addLocalArt(urls);
    } catch {
      // Icons keep coming from Data Dragon.
    }
  };

  const restart = () => {
    generation++;
    if (timer !== null) deps.timers.clearTimeout(timer);
    timer = deps.timers.setTimeout(() => void ask(), kArtCacheSettleMs);
  };

  const unsubscribe = catalogueStore.subscribe((state, previous) => {
    if (
      state.version !== previous.version ||
      state.names !== previous.names ||
      state.keys !== previous.keys
    ) {
      restart();
    }
  });

  const unlisten = deps.listen("champion-art-cache-updated", (payload) => {
    const update = parseArtCacheUpdate(payload);
    const isCurrent = () => !stopped && update?.version === catalogueStore.getState().version;
    if (!update || !isCurrent()) return;
    void toUrls(update.images).then((urls) => {
      if (isCurrent()) catalogueStore.getState().addLocalArt(urls);
    });
  });

  restart();
  return () => {
    stopped = true;
    if (timer !== null) deps.timers.clearTimeout(timer);
    unsubscribe();
    unlisten();
  };
}
