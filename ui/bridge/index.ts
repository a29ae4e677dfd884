export { BridgeError } from "./client";
export { commands, invoke } from "./commands";
export type {
  BanSuggestion,
  BanSuggestionsResult,
  CommandResult,
  LeaderboardEntry,
  LeaderboardResult,
  ArtCacheChampion,
  ChampionNames,
  CommandMap,
  CommandName,
  DodgePenalty,
  MatchResult,
  RankRecord,
  RankedQueueStatus,
  RecentChampion,
  RiotProfile,
  StartAutomationArgs,
} from "./commands";
export { endEventReplay, listen, transportName, installTransport } from "./core";
export { shell, parseWindowResized } from "./shell";
export type { WindowResized } from "./shell";
