// The automation dashboard and the champion picker, as the frame places them.
//
//   <DraftPlanTab/>       the "Draft Plan" tab
//   <AutomationTab/>      the "Automation" tab
//   <RoleAutoPickCard/>   the role auto-pick card of "Tools & Insights"
//   <StartSection/>       the foot of the workspace column: the status line and Start/Stop
//   startDashboard(services)   the dashboard's page-lifetime work (status events and their tones,
//                         live choice updates, role detection), started by boot
//   <ChampionPicker/>     the floating main area's picker, open while a slot is its target
export { AutomationTab } from "./AutomationTab";
export { DraftPlanTab } from "./DraftPlanTab";
export { ChampionPicker } from "./picker/ChampionPicker";
export { RoleAutoPickCard } from "./RoleAutoPickCard";
export { startDashboard } from "./runtime";
export { StartSection } from "./StartSection";
