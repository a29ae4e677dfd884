import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { iconKey } from "../champions/keys";
import { joinUrl } from "../lib/page-config";

// The champion info popup and the notes panel: which champion each shows, and the rules for
// reading Data Dragon's champion file and turning its tips into a note.

export interface ChampionDetails {
  title: string;
  passive: { name: string; image: string } | null;
  spells: { name: string; image: string }[]; // Q, W, E, R in order
  allyTips: string[];
  enemyTips: string[];
}

export interface ChampionInfoState {
  infoChampion: string | null;
  notesChampion: string | null;
}

export const championInfoStore = createStore<ChampionInfoState>()(() => ({
  infoChampion: null,
  notesChampion: null,
}));

export function useChampionInfo<T>(select: (state: ChampionInfoState) => T): T {
  return useStore(championInfoStore, select);
}

// The picker's info button and a covered card open the popup, or close it when it shows that
// champion already.
export function toggleChampionInfo(name: string): void {
  championInfoStore.setState((s) => ({ infoChampion: s.infoChampion === name ? null : name }));
}

const texts = (value: unknown) =>
  Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];

function record(value: unknown): Record<string, unknown> | null {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

function named(value: unknown): { name: string; image: string } | null {
  const r = record(value);
  if (!r) return null;
  const image = record(r["image"]);
  return {
    name: typeof r["name"] === "string" ? r["name"] : "",
    image: image && typeof image["full"] === "string" ? image["full"] : "",
  };
}

// `data.<key>` of the champion file; null when the file does not hold it.
export function parseChampionDetails(json: unknown, key: string): ChampionDetails | null {
  const entry = record(record(record(json)?.["data"])?.[key]);
  if (!entry) return null;
  const spells = Array.isArray(entry["spells"]) ? entry["spells"] : [];
  return {
    title: typeof entry["title"] === "string" ? entry["title"] : "",
    passive: named(entry["passive"]),
    spells: spells
      .slice(0, 4)
      .map(named)
      .filter((s): s is { name: string; image: string } => s !== null),
    allyTips: texts(entry["allytips"]),
    enemyTips: texts(entry["enemytips"]),
  };
}

export function championDataUrl(base: string, version: string, name: string): string {
  return joinUrl(base, `cdn/${version}/data/en_US/champion/${iconKey(name)}.json`);
}

export function splashUrl(base: string, name: string): string {
  return joinUrl(base, `cdn/img/champion/splash/${iconKey(name)}_0.jpg`);
}

export async function loadChampionDetails(
  fetcher: typeof fetch,
  base: string,
  version: string,
  name: string,
): Promise<ChampionDetails | null> {
  const response = await fetcher(championDataUrl(base, version, name));
  if (!response.ok) return null;
  return parseChampionDetails(await response.json(), iconKey(name));
}

// The build-statistics site's page of a champion: spaces become "-", apostrophes and full stops
// go, lower case.
export function buildStatsSlug(name: string): string {
  return name.replace(/ /g, "-").replace(/['.]/g, "").toLowerCase();
}

export function buildStatsUrl(base: string, name: string): string {
  return joinUrl(base, `lol/champions/${buildStatsSlug(name)}/build`);
}

// The wiki's page of a champion: spaces become "_", apostrophes "%27".
export function wikiUrl(base: string, name: string): string {
  return joinUrl(base, `en-us/${name.replace(/ /g, "_").replace(/'/g, "%27")}`);
}

// The official tips as note lines, appended after an empty line to what the note holds.
export function withImportedTips(
  note: string,
  name: string,
  details: Pick<ChampionDetails, "allyTips" | "enemyTips">,
): string {
  const lines: string[] = [];
  if (details.allyTips.length > 0) {
    lines.push(`=== Playing ${name} ===`, ...details.allyTips.map((t) => `• ${t}`));
  }
  if (details.enemyTips.length > 0) {
    lines.push("", `=== Playing Against ${name} ===`, ...details.enemyTips.map((t) => `• ${t}`));
  }
  if (lines.length === 0) return note;
  const tips = lines.join("\n");
  return note === "" ? tips : `${note}\n\n${tips}`;
}
