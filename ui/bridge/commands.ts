import { BridgeError } from "./client";
import { callNative } from "./core";
import { boolOrNull, integer, isRecord, resultHead, text, type CommandResult } from "./decode";

export interface ChampionNames {
  pickChamp: string;
  pickChampBackup: string;
  pickChampThird: string;
  banChamp: string;
  banChampBackup: string;
  banChampThird: string;
}

export interface StartAutomationArgs extends ChampionNames {
  queueId: number;
  autoAccept: boolean;
  acceptMode: "instant" | "slow";
  playAgain: boolean;
  autoLockDelay: number;
}

type NoArgs = Record<string, never>;

export interface RankRecord {
  tier: string;
  division: string;
  league_points: number;
  wins: number;
  losses: number;
}

export interface RecentChampion {
  name: string;
  games: number;
  wins: number;
}

export interface RiotProfile {
  puuid: string;
  game_name: string;
  tag_line: string;
  display_name: string;
  summoner_level: number;
  profile_icon_id: number;
  region: string;
  solo: RankRecord | null;
  flex: RankRecord | null;
  recent_champions: RecentChampion[];
  recent_wins: number;
  recent_losses: number;
}

export interface RankedQueueStatus {
  solo: boolean | null;
  flex: boolean | null;
  checked: boolean;
}

// Without a client only `active` and `connected` (both false) are present.
export interface DodgePenalty {
  active: boolean;
  connected: boolean;
  seconds?: number;
  totalSeconds?: number;
  reason?: string;
}

export interface MatchResult {
  game_id: number;
  game_creation: number;
  queue_id: number;
  champion_id: number;
  champion_name: string;
  result: "win" | "loss";
}

export interface BanSuggestion {
  champion: string;
  games_vs: number;
  losses: number;
  win_rate: number;
  reason: string;
}

export interface BanSuggestionsResult extends CommandResult {
  suggestions: BanSuggestion[];
  games_analyzed: number;
}

export interface BanSuggestionsArgs {
  summonerName: string;
  tagLine: string;
  region: string;
  pickChamp: string;
  pickBackup: string;
  idToken: string;
}

export interface SmartBanEventArgs {
  idToken: string;
  uid: string;
  anonymousId: string;
  eventType: string;
  analyticsEnabled: boolean;
  payload: Record<string, unknown>;
}

export interface LeaderboardEntry {
  name: string;
  tag: string;
  region: string;
  level: number;
  profile_icon_id: number;
  tier: string;
  rank: string;
  lp: number;
  wins: number;
  losses: number;
  win_rate: number;
  is_self: boolean;
  error?: string;
}

export interface LeaderboardResult extends CommandResult {
  entries: LeaderboardEntry[];
}

export interface ArtCacheChampion {
  name: string;
  key: string;
}

// Every program command the page calls: its name, argument shape and result shape, once.
export interface CommandMap {
  start_automation: { args: StartAutomationArgs; result: null };
  stop_automation: { args: NoArgs; result: null };
  update_automation_champions: { args: ChampionNames; result: null };
  set_auto_accept: { args: { enabled: boolean }; result: null };
  check_lcu: { args: NoArgs; result: boolean };
  debug_champ_select: { args: NoArgs; result: string };
  hide_main_window: { args: NoArgs; result: null };
  get_riot_profile: { args: NoArgs; result: RiotProfile };
  get_ranked_queue_status: { args: NoArgs; result: RankedQueueStatus };
  get_latest_completed_match_result: { args: NoArgs; result: MatchResult | null };
  get_dodge_penalty: { args: NoArgs; result: DodgePenalty };
  get_champion_list: { args: NoArgs; result: string[] };
  prepare_champion_art_cache: {
    args: { version: string; champions: ArtCacheChampion[] };
    result: Record<string, string>;
  };
  get_start_on_boot: { args: NoArgs; result: boolean };
  set_start_on_boot: { args: { enabled: boolean }; result: null };
  cleanup_duplicate_uninstall_entries: { args: { currentVersion: string }; result: null };
  open_url: { args: { url: string }; result: null };
  get_ban_suggestions: { args: BanSuggestionsArgs; result: BanSuggestionsResult };
  record_smart_ban_event: { args: SmartBanEventArgs; result: unknown };
  fetch_leaderboard: {
    args: { uid: string; idToken: string; selfName: string; selfTag: string; selfRegion: string };
    result: LeaderboardResult;
  };
  add_friend: {
    args: { uid: string; idToken: string; name: string; tag: string; region: string };
    result: CommandResult;
  };
  remove_friend: {
    args: { uid: string; idToken: string; name: string; tag: string };
    result: CommandResult;
  };
}

export type CommandName = keyof CommandMap;

const decoders: { [K in CommandName]: (value: unknown) => CommandMap[K]["result"] } = {
  start_automation: () => null,
  stop_automation: () => null,
  update_automation_champions: () => null,
  set_auto_accept: () => null,
  check_lcu: (value) => expect(value, "boolean", "check_lcu") as boolean,
  debug_champ_select: (value) => expect(value, "string", "debug_champ_select") as string,
  hide_main_window: () => null,
  get_riot_profile: (value) => decodeRiotProfile(value),
  get_ranked_queue_status: (value) => decodeRankedStatus(value),
  get_latest_completed_match_result: (value) => decodeMatchResult(value),
  get_dodge_penalty: (value) => decodeDodgePenalty(value),
  get_champion_list: (value) => {
    if (!Array.isArray(value)) throw new BridgeError("get_champion_list answered no list");
    return value.filter((v): v is string => typeof v === "string");
  },
  prepare_champion_art_cache: (value) => {
    const paths: Record<string, string> = {};
    if (isRecord(value)) {
      for (const [name, path] of Object.entries(value))
        if (typeof path === "string") paths[name] = path;
    }
    return paths;
  },
  get_start_on_boot: (value) => value === true,
  set_start_on_boot: () => null,
  cleanup_duplicate_uninstall_entries: () => null,
  open_url: () => null,
  get_ban_suggestions: (value) => {
    const head = decodeResult(value);
    const list = isRecord(value) && Array.isArray(value["suggestions"]) ? value["suggestions"] : [];
    return {
      ...head,
      suggestions: list.filter(isRecord).map((s) => ({
        champion: text(s["champion"]),
        games_vs: integer(s["games_vs"]),
        losses: integer(s["losses"]),
        win_rate: integer(s["win_rate"]),
        reason: text(s["reason"]),
      })),
      games_analyzed: isRecord(value) ? integer(value["games_analyzed"]) : 0,
    };
  },
  record_smart_ban_event: (value) => value,
  fetch_leaderboard: (value) => {
    const head = decodeResult(value);
    const list = isRecord(value) && Array.isArray(value["entries"]) ? value["entries"] : [];
    return { ...head, entries: list.filter(isRecord).map(decodeLeaderboardEntry) };
  },
  add_friend: (value) => decodeResult(value),
  remove_friend: (value) => decodeResult(value),
};

function decodeResult(value: unknown): CommandResult {
  if (!isRecord(value)) throw new BridgeError("the command answered no result object");
  return resultHead(value);
}

function decodeLeaderboardEntry(e: Record<string, unknown>): LeaderboardEntry {
  const entry: LeaderboardEntry = {
    name: text(e["name"]),
    tag: text(e["tag"]),
    region: text(e["region"]),
    level: integer(e["level"]),
    profile_icon_id: integer(e["profile_icon_id"], 29),
    tier: text(e["tier"]) || "UNRANKED",
    rank: text(e["rank"]),
    lp: integer(e["lp"]),
    wins: integer(e["wins"]),
    losses: integer(e["losses"]),
    win_rate: integer(e["win_rate"]),
    is_self: e["is_self"] === true,
  };
  if (typeof e["error"] === "string") entry.error = e["error"];
  return entry;
}

function decodeRank(value: unknown): RankRecord | null {
  if (!isRecord(value)) return null;
  return {
    tier: text(value["tier"]),
    division: text(value["division"]),
    league_points: integer(value["league_points"]),
    wins: integer(value["wins"]),
    losses: integer(value["losses"]),
  };
}

// The profile's screens read every member, so a partial answer is filled with the same defaults
// the native side uses for a missing member rather than left with holes.
function decodeRiotProfile(value: unknown): RiotProfile {
  if (!isRecord(value)) throw new BridgeError("get_riot_profile answered no object");
  const recent = Array.isArray(value["recent_champions"]) ? value["recent_champions"] : [];
  return {
    puuid: text(value["puuid"]),
    game_name: text(value["game_name"]),
    tag_line: text(value["tag_line"]),
    display_name: text(value["display_name"]),
    summoner_level: integer(value["summoner_level"]),
    profile_icon_id: integer(value["profile_icon_id"], 29),
    region: text(value["region"]),
    solo: decodeRank(value["solo"]),
    flex: decodeRank(value["flex"]),
    recent_champions: recent.filter(isRecord).map((c) => ({
      name: text(c["name"]),
      games: integer(c["games"]),
      wins: integer(c["wins"]),
    })),
    recent_wins: integer(value["recent_wins"]),
    recent_losses: integer(value["recent_losses"]),
  };
}

function decodeRankedStatus(value: unknown): RankedQueueStatus {
  if (!isRecord(value)) throw new BridgeError("get_ranked_queue_status answered no object");
  return {
    solo: boolOrNull(value["solo"]),
    flex: boolOrNull(value["flex"]),
    checked: value["checked"] === true,
  };
}

function decodeDodgePenalty(value: unknown): DodgePenalty {
  if (!isRecord(value)) throw new BridgeError("get_dodge_penalty answered no object");
  const penalty: DodgePenalty = {
    active: value["active"] === true,
    connected: value["connected"] === true,
  };
  if (typeof value["seconds"] === "number") penalty.seconds = value["seconds"];
  if (typeof value["totalSeconds"] === "number") penalty.totalSeconds = value["totalSeconds"];
  if (typeof value["reason"] === "string") penalty.reason = value["reason"];
  return penalty;
}

function decodeMatchResult(value: unknown): MatchResult | null {
  if (!isRecord(value)) return null;
  return {
    game_id: integer(value["game_id"]),
    game_creation: integer(value["game_creation"]),
    queue_id: integer(value["queue_id"]),
    champion_id: integer(value["champion_id"]),
    champion_name: text(value["champion_name"]),
    result: value["result"] === "win" ? "win" : "loss",
  };
}

function expect(value: unknown, type: "boolean" | "string", name: string): unknown {
  if (typeof value !== type) throw new BridgeError(`${name} answered ${typeof value}, not ${type}`);
  return value;
}

export async function invoke<K extends CommandName>(
  name: K,
  args: CommandMap[K]["args"],
): Promise<CommandMap[K]["result"]> {
  const value = await callNative("command", name, args as Record<string, unknown>);
  return decoders[name](value);
}

export const commands = {
  startAutomation: (args: StartAutomationArgs) => invoke("start_automation", args),
  stopAutomation: () => invoke("stop_automation", {}),
  updateAutomationChampions: (args: ChampionNames) => invoke("update_automation_champions", args),
  setAutoAccept: (enabled: boolean) => invoke("set_auto_accept", { enabled }),
  checkLcu: () => invoke("check_lcu", {}),
  debugChampSelect: () => invoke("debug_champ_select", {}),
  hideMainWindow: () => invoke("hide_main_window", {}),
  getRiotProfile: () => invoke("get_riot_profile", {}),
  getRankedQueueStatus: () => invoke("get_ranked_queue_status", {}),
  getLatestCompletedMatchResult: () => invoke("get_latest_completed_match_result", {}),
  getDodgePenalty: () => invoke("get_dodge_penalty", {}),
  getChampionList: () => invoke("get_champion_list", {}),
  prepareChampionArtCache: (version: string, champions: ArtCacheChampion[]) =>
    invoke("prepare_champion_art_cache", { version, champions }),
  getStartOnBoot: () => invoke("get_start_on_boot", {}),
  setStartOnBoot: (enabled: boolean) => invoke("set_start_on_boot", { enabled }),
  cleanupDuplicateUninstallEntries: (currentVersion: string) =>
    invoke("cleanup_duplicate_uninstall_entries", { currentVersion }),
  openUrl: (url: string) => invoke("open_url", { url }),
  getBanSuggestions: (args: BanSuggestionsArgs) => invoke("get_ban_suggestions", args),
  recordSmartBanEvent: (args: SmartBanEventArgs) => invoke("record_smart_ban_event", args),
  fetchLeaderboard: (args: CommandMap["fetch_leaderboard"]["args"]) =>
    invoke("fetch_leaderboard", args),
  addFriend: (args: CommandMap["add_friend"]["args"]) => invoke("add_friend", args),
  removeFriend: (args: CommandMap["remove_friend"]["args"]) => invoke("remove_friend", args),
};
