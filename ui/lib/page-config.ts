// The settings the shell hands the page before its script runs (window.__BRISVANE_CONFIG__).
// Missing or mistyped members read as empty text; screens that need an address then do nothing.
export interface PageConfig {
  ddragonBaseUrl: string;
  assetMirrorBaseUrl: string;
  wikiBaseUrl: string;
  buildStatsBaseUrl: string;
  buildStatsName: string;
  patchNotesBaseUrl: string;
  downloadPageUrl: string;
  docstoreBaseUrl: string;
  projectId: string;
  webApiKey: string;
  // False where this build downloads and checks updates but leaves installing them to the
  // desktop program (serve mode).
  installsUpdates: boolean;
}

declare global {
  interface Window {
    __BRISVANE_CONFIG__?: unknown;
  }
}

export function parsePageConfig(raw: unknown): PageConfig {
  const m = (typeof raw === "object" && raw !== null ? raw : {}) as Record<string, unknown>;
  const text = (key: string) => (typeof m[key] === "string" ? (m[key] as string) : "");
  return {
    ddragonBaseUrl: text("ddragon_base_url"),
    assetMirrorBaseUrl: text("asset_mirror_base_url"),
    wikiBaseUrl: text("wiki_base_url"),
    buildStatsBaseUrl: text("build_stats_base_url"),
    buildStatsName: text("build_stats_name"),
    patchNotesBaseUrl: text("patch_notes_base_url"),
    downloadPageUrl: text("download_page_url"),
    docstoreBaseUrl: text("docstore_base_url"),
    projectId: text("project_id"),
    webApiKey: text("web_api_key"),
    installsUpdates: m["installs_updates"] !== false,
  };
}

let cached: PageConfig | null = null;

export function pageConfig(): PageConfig {
  cached ??= parsePageConfig(
    typeof window === "undefined" ? undefined : window.__BRISVANE_CONFIG__,
  );
  return cached;
}

// Joins a configured base address and a relative path with exactly one slash between them.
export function joinUrl(base: string, path: string): string {
  return `${base.replace(/\/+$/, "")}/${path.replace(/^\/+/, "")}`;
}
