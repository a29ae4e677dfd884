import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { joinUrl } from "../lib/page-config";
import { storage } from "../storage/local";
import { kAlwaysPresentNames, kBuiltInChampionNames, mergeNames } from "./names";

export const kDefaultDdragonVersion = "16.11.1";

// What every champion screen reads: the game version the images and data come from, the names,
// Data Dragon's keys for them, and the locally cached icon files the page can load.
export interface CatalogueState {
  version: string;
  names: readonly string[];
  keys: Readonly<Record<string, string>>; // name -> Data Dragon id
  localArt: Readonly<Record<string, string>>; // name -> loadable URL of the cached icon
}

export interface CatalogueStore extends CatalogueState {
  setVersion(version: string): void;
  // Data Dragon's list replaces names and keys.
  replace(names: readonly string[], keys: Readonly<Record<string, string>>): void;
  // The League client's list only adds names.
  addClientNames(names: readonly string[]): void;
  addLocalArt(urls: Readonly<Record<string, string>>): void;
}

export const catalogueStore = createStore<CatalogueStore>()((set) => ({
  version: kDefaultDdragonVersion,
  names: kBuiltInChampionNames,
  keys: {},
  localArt: {},
  // Unchanged values keep their identity, so that screens and the art cache see no change.
  setVersion: (version) => set((s) => (s.version === version ? s : { version })),
  replace: (names, keys) =>
    set((s) => ({
      names: sameList(s.names, names) ? s.names : names,
      keys: sameRecord(s.keys, keys) ? s.keys : keys,
    })),
  addClientNames: (names) =>
    set((s) => {
      const merged = mergeNames(s.names, names, kAlwaysPresentNames);
      return sameList(s.names, merged) ? s : { names: merged };
    }),
  addLocalArt: (urls) => {
    if (Object.keys(urls).length === 0) return;
    set((s) => ({ localArt: { ...s.localArt, ...urls } }));
  },
}));

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

function sameRecord(a: Readonly<Record<string, string>>, b: Readonly<Record<string, string>>) {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((k) => b[k] === a[k]);
}

export function useCatalogue<T>(select: (state: CatalogueStore) => T): T {
  return useStore(catalogueStore, select);
}

export interface ChampionData {
  names: string[];
  keys: Record<string, string>;
}

// Data Dragon's champion.json: every `name` of `data`, and name -> `id` where both are given.
export function parseChampionData(json: unknown): ChampionData {
  const data = (json as { data?: unknown } | null)?.data;
  const names: string[] = [];
  const keys: Record<string, string> = {};
  if (typeof data === "object" && data !== null) {
    for (const entry of Object.values(data as Record<string, unknown>)) {
      const { name, id } = (entry ?? {}) as { name?: unknown; id?: unknown };
      if (typeof name !== "string") continue;
      names.push(name);
      if (typeof id === "string" && id && name.trim()) keys[name.trim()] = id;
    }
  }
  return { names: mergeNames(names, kAlwaysPresentNames), keys };
}

// The version lookup and the champion list of the current version: the local copy first, then
// Data Dragon's answer, which replaces it and is kept as the new copy. Whenever the version
// changes later the list is loaded again. Returns the teardown; answers that arrive after it,
// or after the version changed again, are dropped. Every failure keeps what is shown.
export function loadCatalogue(ddragonBaseUrl: string, fetcher: typeof fetch = fetch): () => void {
  let cancelled = false;
  let unsubscribe = () => {};
  const current = () => catalogueStore.getState().version;

  const getJson = async (path: string): Promise<unknown> => {
    const response = await fetcher(joinUrl(ddragonBaseUrl, path));
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response.json();
  };

  const loadVersion = async (version: string) => {
    const copy = storage.ddragonChampions.get(version);
    if (copy && copy.names.length > 0) {
      catalogueStore.getState().replace(mergeNames(copy.names, kAlwaysPresentNames), copy.keys);
    }
    if (!ddragonBaseUrl) return;
    const parsed = parseChampionData(await getJson(`cdn/${version}/data/en_US/champion.json`));
    if (cancelled || current() !== version || parsed.names.length === 0) return;
    catalogueStore.getState().replace(parsed.names, parsed.keys);
    storage.ddragonChampions.set(version, parsed.names, parsed.keys);
  };
  const loadQuietly = (version: string) => loadVersion(version).catch(() => {});

  (async () => {
    if (ddragonBaseUrl) {
      try {
        const versions = await getJson("api/versions.json");
        if (cancelled) return;
        if (Array.isArray(versions) && typeof versions[0] === "string" && versions[0]) {
          catalogueStore.getState().setVersion(versions[0]);
        }
      } catch {
        // The built-in version stays.
      }
    }
    if (cancelled) return;
    unsubscribe = catalogueStore.subscribe((state, previous) => {
      if (state.version !== previous.version) void loadQuietly(state.version);
    });
    await loadQuietly(current());
  })();

  return () => {
    cancelled = true;
    unsubscribe();
  };
}
