// Every way the page reaches the native side: the program's commands, the account's and the
// shell's updater, each wrapper with its argument and answer types written once. The operators'
// commands (admin-commands.ts) are imported from their own module, so their code loads with the
// operators' panel only.
export { BridgeError } from "./client";
export { commands, invoke } from "./commands";
export type {
  BanSuggestion,
  BanSuggestionsResult,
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
export type { CommandResult } from "./decode";
export { accountCommands, decodeLoginResult } from "./account-commands";
export type {
  AccountCommands,
  DeviceBanResult,
  LoginResult,
  RefreshResult,
  SecretName,
  VerificationResult,
} from "./account-commands";
export { decodeOffer, getAppConfig, updaterBridge } from "./updater";
export type { UpdateOffer, UpdaterBridge } from "./updater";
