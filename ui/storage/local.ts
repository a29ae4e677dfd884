// Every key the page keeps in the web view's local storage: its name, its default and how its
// text is read. Nothing else in the page touches localStorage. Values are always text; a JSON
// value that does not parse, or parses to the wrong shape, reads as the default.

export interface KeyValueBackend {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  readonly length: number;
  key(index: number): string | null;
}

// In-memory stand-in for a page without local storage (tests in Node, storage disabled). Writes
// then last for the page load, which is the best that can be done.
export function createMemoryBackend(): KeyValueBackend {
  const map = new Map<string, string>();
  return {
    getItem: (key) => map.get(key) ?? null,
    setItem: (key, value) => void map.set(key, String(value)),
    removeItem: (key) => void map.delete(key),
    get length() {
      return map.size;
    },
    key: (index) => [...map.keys()][index] ?? null,
  };
}

function defaultBackend(): KeyValueBackend {
  try {
    if (typeof localStorage !== "undefined" && localStorage) return localStorage;
  } catch {
    // Access to localStorage throws when the page's storage is disabled.
  }
  return createMemoryBackend();
}

let backend: KeyValueBackend = defaultBackend();

// Tests install a fresh backend; the page keeps the one found at load.
export function installStorageBackend(next: KeyValueBackend): void {
  backend = next;
}

function read(key: string): string | null {
  try {
    return backend.getItem(key);
  } catch {
    return null;
  }
}

// A full or blocked storage must not break the screen that wrote; the value then simply is not kept.
function write(key: string, value: string): void {
  try {
    backend.setItem(key, value);
  } catch {
    /* nothing to do */
  }
}

function remove(key: string): void {
  try {
    backend.removeItem(key);
  } catch {
    /* nothing to do */
  }
}

function readJson<T>(key: string, accept: (value: unknown) => value is T): T | null {
  const text = read(key);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return accept(value) ? value : null;
  } catch {
    return null;
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isStringArray(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((v) => typeof v === "string");
}

// Integers kept as text; anything else (absent, "abc", "1.5") reads as the fallback.
function readInteger(key: string, fallback: number, min: number, max: number): number {
  const text = read(key);
  if (text === null || !/^-?\d+$/.test(text.trim())) return fallback;
  const n = Number(text.trim());
  return n < min || n > max ? fallback : n;
}

// Flags whose absence counts as on: only the exact text "false" turns them off.
const defaultOn = (key: string) => read(key) !== "false";
// Flags whose absence counts as off: only the exact text "true" turns them on.
const defaultOff = (key: string) => read(key) === "true";
const setFlag = (key: string, on: boolean) => write(key, on ? "true" : "false");

export type RoleKey = "top" | "jungle" | "middle" | "bottom" | "utility";
export interface RolePlan {
  pick: string;
  ban: string;
}
export type RoleProfiles = Partial<Record<RoleKey, RolePlan>>;
export type QueueProfileMap = Record<string, string>;

export interface DraftProfileRecord {
  id: string;
  name: string;
  pick_champ: string;
  pick_backup: string;
  pick_third: string;
  ban_champ: string;
  ban_backup: string;
  ban_third: string;
}

// What `riot_account_settings_<puuid>` holds. Each member is checked on its own when it is read
// back (see riot-account.ts), so the stored object is only required to be an object here.
export interface RiotAccountSettings {
  profiles: DraftProfileRecord[];
  activeProfileId: string;
  gameModeIdx: number;
  roleProfiles: RoleProfiles;
  queueProfileMap: QueueProfileMap;
}

export interface DodgeTimerRecord {
  end: number;
  penalty: number;
  firstDodge: boolean;
}

function isDodgeTimer(value: unknown): value is DodgeTimerRecord {
  return isObject(value) && typeof value["end"] === "number" && Number.isFinite(value["end"]);
}

export const kSmartBanRecordedLimit = 60;

// The theme and custom properties last put on the document root. The page's document reads this
// key itself, before the script bundle exists (theme/root-style.ts), so its name is shared.
export const kRootStyleKey = "root_style";

export interface RootStyleRecord {
  theme: string;
  properties: Record<string, string>;
}

// The window's background (settings/background.ts), as its five keys keep it.
export interface BackgroundRecord {
  preset: string;
  opacity: number; // watermark strength, per cent, 0..55
  blur: number; // px, 0..30
  customColor: string;
  customImage: string;
}

export const kDefaultBackground: BackgroundRecord = {
  preset: "none",
  opacity: 18,
  blur: 14,
  customColor: "#102231",
  customImage: "",
};

export const storage = {
  rootStyle: {
    set: (value: RootStyleRecord) => write(kRootStyleKey, JSON.stringify(value)),
  },
  theme: {
    get: () => read("theme") ?? "dark-gold",
    set: (key: string) => write("theme", key),
  },
  background: {
    get: (): BackgroundRecord => ({
      preset: storage.backgroundPreset.get(),
      opacity: storage.backgroundOpacity.get(),
      blur: storage.backgroundBlur.get(),
      customColor: storage.backgroundCustomColor.get(),
      customImage: storage.backgroundCustomImage.get(),
    }),
  },
  backgroundPreset: {
    get: () => read("background_preset") ?? kDefaultBackground.preset,
    set: (value: string) => write("background_preset", value),
  },
  backgroundOpacity: {
    get: () => readInteger("background_opacity", kDefaultBackground.opacity, 0, 55),
    set: (value: number) => write("background_opacity", String(value)),
  },
  backgroundBlur: {
    get: () => readInteger("background_blur", kDefaultBackground.blur, 0, 30),
    set: (value: number) => write("background_blur", String(value)),
  },
  backgroundCustomColor: {
    get: () => {
      const value = read("background_custom_color");
      return value !== null && /^#[0-9a-fA-F]{6}$/.test(value)
        ? value
        : kDefaultBackground.customColor;
    },
    set: (value: string) => write("background_custom_color", value),
  },
  backgroundCustomImage: {
    get: () => read("background_custom_image") ?? kDefaultBackground.customImage,
    set: (value: string) => write("background_custom_image", value),
  },
  minimizeToTray: {
    get: () => defaultOn("minimize_to_tray"),
    isStored: () => read("minimize_to_tray") !== null,
    set: (on: boolean) => setFlag("minimize_to_tray", on),
  },
  trayCloseWarningSeen: {
    get: () => defaultOff("tray_close_warning_seen"),
    set: () => write("tray_close_warning_seen", "true"),
  },
  startOnBoot: {
    get: () => defaultOff("start_on_boot"),
    set: (on: boolean) => setFlag("start_on_boot", on),
  },
  contributeAnalytics: {
    get: () => defaultOn("contribute_analytics"),
    set: (on: boolean) => setFlag("contribute_analytics", on),
  },
  refreshToken: {
    get: () => read("refresh_token"),
    set: (token: string) => write("refresh_token", token),
    clear: () => remove("refresh_token"),
  },
  savedEmail: {
    get: () => read("saved_email"),
    set: (email: string) => write("saved_email", email),
    clear: () => remove("saved_email"),
  },
  summonerName: {
    get: () => read("summoner_name") ?? "",
    set: (value: string) => write("summoner_name", value),
  },
  tagLine: {
    get: () => read("tag_line") ?? "NA1",
    set: (value: string) => write("tag_line", value),
  },
  selfRegion: {
    get: () => read("self_region") ?? "na1",
    set: (value: string) => write("self_region", value),
  },
  friendRegion: {
    get: () => read("friend_region") ?? "na1",
    set: (value: string) => write("friend_region", value),
  },
  queueProfileMap: {
    get: (): QueueProfileMap => readJson("queue_profile_map", isStringRecord) ?? {},
    set: (map: QueueProfileMap) => write("queue_profile_map", JSON.stringify(map)),
  },
  roleProfiles: {
    get: (): RoleProfiles => normaliseRoleProfiles(readJson("role_profiles", isObject)),
    set: (plans: RoleProfiles) => write("role_profiles", JSON.stringify(plans)),
  },
  roleAutoPick: {
    get: () => defaultOff("role_auto_pick"),
    set: (on: boolean) => setFlag("role_auto_pick", on),
  },
  champOrder: {
    get: (): string[] => readJson("champ_order", isStringArray) ?? [],
    set: (names: string[]) => write("champ_order", JSON.stringify(names)),
  },
  dodgeTimer: {
    get: (): DodgeTimerRecord | null => readJson("dodge_timer", isDodgeTimer),
    set: (timer: DodgeTimerRecord) => write("dodge_timer", JSON.stringify(timer)),
    clear: () => remove("dodge_timer"),
  },
  smartBanRecordedMatches: {
    get: (): string[] => readJson("smart_ban_recorded_matches", isStringArray) ?? [],
    set: (ids: string[]) =>
      write("smart_ban_recorded_matches", JSON.stringify(ids.slice(-kSmartBanRecordedLimit))),
  },
  updateWarnings: {
    get: () => readInteger("update_warnings", 0, 0, Number.MAX_SAFE_INTEGER),
    set: (count: number) => write("update_warnings", String(count)),
    clear: () => remove("update_warnings"),
  },
  lastSeenAppVersion: {
    get: () => read("last_seen_app_version"),
    set: (version: string) => write("last_seen_app_version", version),
  },
  // First-run setup: the guest's flag, and one per Riot account (puuid).
  setupComplete: {
    get: (puuid: string | null) => defaultOff(setupKey(puuid)),
    set: (puuid: string | null) => write(setupKey(puuid), "true"),
    // Whether setup was ever finished here, by the guest or for any Riot account.
    anyCompleted: () => {
      for (let i = 0; i < backend.length; i++) {
        const key = backend.key(i);
        if (key?.startsWith("setup_complete_") && read(key) === "true") return true;
      }
      return false;
    },
  },
  riotAccountSettings: {
    get: (puuid: string): Record<string, unknown> | null =>
      readJson(`riot_account_settings_${puuid}`, isObject),
    set: (puuid: string, settings: RiotAccountSettings) =>
      write(`riot_account_settings_${puuid}`, JSON.stringify(settings)),
  },
  announcementSeen: {
    get: (id: string) => defaultOff(`announcement_seen_${id}`),
    set: (id: string) => write(`announcement_seen_${id}`, "true"),
  },
  uninstallCleanupDone: {
    get: (version: string) => defaultOff(`uninstall_cleanup_done_${version}`),
    set: (version: string) => write(`uninstall_cleanup_done_${version}`, "true"),
  },
  ddragonChampions: {
    get: (version: string): { names: string[]; keys: Record<string, string> } | null => {
      const value = readJson(`ddragon_champions_${version}`, isObject);
      if (!value || !isStringArray(value["names"])) return null;
      return { names: value["names"], keys: isStringRecord(value["keys"]) ? value["keys"] : {} };
    },
    set: (version: string, names: string[], keys: Record<string, string>) =>
      write(`ddragon_champions_${version}`, JSON.stringify({ names, keys })),
  },
  champNote: {
    get: (champ: string): { champ: string; note: string; updatedAt: number } => {
      const value = readJson(`champ_note_${champ}`, isObject);
      const note = value && typeof value["note"] === "string" ? value["note"] : "";
      const updatedAt = value && typeof value["updatedAt"] === "number" ? value["updatedAt"] : 0;
      return { champ, note, updatedAt };
    },
    set: (champ: string, note: string, updatedAt: number) =>
      write(`champ_note_${champ}`, JSON.stringify({ champ, note, updatedAt })),
  },
  deviceId: {
    get: () => read("device_id"),
  },
  // "Reset All Data": every key, families included.
  clearAll: () => {
    const keys: string[] = [];
    for (let i = 0; i < backend.length; i++) {
      const key = backend.key(i);
      if (key !== null) keys.push(key);
    }
    for (const key of keys) remove(key);
  },
};

function setupKey(puuid: string | null): string {
  return puuid ? `setup_complete_${puuid}` : "setup_complete_guest";
}

function isStringRecord(value: unknown): value is Record<string, string> {
  return isObject(value) && Object.values(value).every((v) => typeof v === "string");
}

const kRoleKeys: readonly RoleKey[] = ["top", "jungle", "middle", "bottom", "utility"];

// Keeps the five known roles and their two names; anything else in the object is dropped.
export function normaliseRoleProfiles(value: unknown): RoleProfiles {
  const plans: RoleProfiles = {};
  if (!isObject(value)) return plans;
  for (const role of kRoleKeys) {
    const plan = value[role];
    if (!isObject(plan)) continue;
    plans[role] = {
      pick: typeof plan["pick"] === "string" ? plan["pick"] : "",
      ban: typeof plan["ban"] === "string" ? plan["ban"] : "",
    };
  }
  return plans;
}
