export { DebugLog } from "./DebugLog";
export { DodgeTimerBar } from "./DodgeTimerBar";
export { PersonalBanListCard } from "./PersonalBanListCard";
export { SuggestedBans } from "./SuggestedBans";
export { MatchAnalysisCard, SmartBansCard } from "./ToolsCards";
export { CompanionOverlays } from "./CompanionOverlays";
export { toggleChampionInfo } from "./champion-info";
