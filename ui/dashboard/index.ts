// The automation dashboard and the champion picker, as the frame places them.
//
//   <DraftPlanTab/>       the "Draft Plan" tab
//   <AutomationTab/>      the "Automation" tab
//   <RoleAutoPickCard/>   the role auto-pick card of "Tools & Insights"
//   <StartSection/>       the foot of the workspace column; also runs the dashboard's background
//                         work (status events, queue auto-load, live choice updates, role detection)
//   <ChampionPicker/>     the floating main area's picker, open while a slot is its target
export { AutomationTab } from "./AutomationTab";
export { DraftPlanTab } from "./DraftPlanTab";
export { ChampionPicker } from "./picker/ChampionPicker";
export { RoleAutoPickCard } from "./RoleAutoPickCard";
export { StartSection } from "./StartSection";
