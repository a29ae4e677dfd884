import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { joinUrl } from "../lib/page-config";
import { storage } from "../storage/local";

export const kDefaultDdragonVersion = "16.11.1";
// Added to every list the page builds, whatever the source says.
export const kAlwaysPresent: readonly string[] = ["Locke"];

// Trimmed, without empty entries or duplicates, in the locale's text order.
export function mergeNames(...lists: readonly (readonly string[])[]): string[] {
  const names = new Set<string>();
  for (const list of lists) {
    for (const raw of list) {
      const name = raw.trim();
      if (name) names.add(name);
    }
  }
  return [...names].sort((a, b) => a.localeCompare(b));
}

export interface CatalogueStore {
  version: string;
  names: string[];
  keys: Record<string, string>; // name -> Data Dragon id
  setVersion(version: string): void;
  replace(names: string[], keys: Record<string, string>): void;
  addClientNames(names: string[]): void;
}

export const catalogueStore = createStore<CatalogueStore>()((set) => ({
  version: kDefaultDdragonVersion,
  names: [...kAlwaysPresent],
  keys: {},
  setVersion: (version) => set({ version }),
  replace: (names, keys) => set({ names, keys }),
  // The client's list only adds names; Data Dragon's list replaces.
  addClientNames: (names) => set((s) => ({ names: mergeNames(s.names, names, kAlwaysPresent) })),
}));

export function useCatalogue<T>(select: (state: CatalogueStore) => T): T {
  return useStore(catalogueStore, select);
}

// Data Dragon's champion.json: the names and their ids.
export function parseChampionData(json: unknown): { names: string[]; keys: Record<string, string> } {
  const data = (json as { data?: unknown } | null)?.data;
  const names: string[] = [];
  const keys: Record<string, string> = {};
  if (typeof data === "object" && data !== null) {
    for (const entry of Object.values(data as Record<string, unknown>)) {
      const { name, id } = (entry ?? {}) as { name?: unknown; id?: unknown };
      if (typeof name !== "string") continue;
      names.push(name);
      if (typeof id === "string") keys[name] = id;
    }
  }
  return { names: mergeNames(names, kAlwaysPresent), keys };
}

// The version fetch and the champion list load. Returns the teardown; answers that arrive after
// it, or after the version changed again, are dropped.
export function loadCatalogue(ddragonBaseUrl: string, fetcher: typeof fetch = fetch): () => void {
  let cancelled = false;
  const getJson = async (path: string): Promise<unknown> => {
    const response = await fetcher(joinUrl(ddragonBaseUrl, path));
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response.json();
  };
  const loadVersion = async (version: string) => {
    const cached = storage.ddragonChampions.get(version);
    if (cached && cached.names.length > 0) {
      catalogueStore.getState().replace(mergeNames(cached.names, kAlwaysPresent), cached.keys);
    }
    const parsed = parseChampionData(await getJson(`cdn/${version}/data/en_US/champion.json`));
    if (cancelled || catalogueStore.getState().version !== version) return;
    if (parsed.names.length === 0) return;
    catalogueStore.getState().replace(parsed.names, parsed.keys);
    storage.ddragonChampions.set(version, parsed.names, parsed.keys);
  };
  (async () => {
    if (!ddragonBaseUrl) return;
    try {
      const versions = await getJson("api/versions.json");
      if (cancelled) return;
      if (Array.isArray(versions) && typeof versions[0] === "string") {
        catalogueStore.getState().setVersion(versions[0]);
      }
    } catch {
      // Keeps the built-in version.
    }
    if (cancelled) return;
    await loadVersion(catalogueStore.getState().version);
  })().catch(() => {});
  return () => {
    cancelled = true;
  };
}
