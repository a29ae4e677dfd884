export { DodgeTimerBar } from "./DodgeTimerBar";
export { SuggestedBans } from "./SuggestedBans";
export { CompanionOverlays } from "./CompanionOverlays";
export { toggleChampionInfo } from "./champion-info";
export { createPageSmartBanSink, kRiotKeyUpdatedEvent, startCompanion } from "./runtime";
export { CardExtras } from "./CardExtras";
export { buildPersonalBanList, useAnalysis } from "./analysis";
export { capitalised, rankText } from "./suggestions";
