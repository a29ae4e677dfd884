export { DodgeTimerBar } from "./DodgeTimerBar";
export { SuggestedBans } from "./SuggestedBans";
export { CompanionOverlays } from "./CompanionOverlays";
export { toggleChampionInfo } from "./champion-info";
export { CardExtras } from "./CardExtras";
export { buildPersonalBanList, useAnalysis } from "./analysis";
export { BanListStatus } from "./BanListResult";
