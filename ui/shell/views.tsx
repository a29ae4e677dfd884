import type { ReactNode } from "react";

import { GuestSignInLink } from "../account/GuestSignInLink";
import { SettingsPanel } from "../settings";
import { appStore } from "../state/app";

import {
  AutomationTab,
  ChampionPicker,
  DraftPlanTab,
  RoleAutoPickCard,
  StartSection,
} from "../dashboard";
import {
  CompanionOverlays,
  DebugLog,
  DodgeTimerBar,
  MatchAnalysisCard,
  PersonalBanListCard,
  SmartBansCard,
} from "../companion";
import { CommunityOverlays, ProfileLeaderboardCard, RiotProfileCard } from "../community";
import type { ChoiceSlot } from "../state/draft";
import { SettingsUpdates } from "../updates";
import type { WorkspaceViews } from "./Workspace";

// Where the screens of the other areas are plugged into the frame: the workspace tabs, the
// start section and the floating main area. An area that lands replaces its entry here.
export interface AppViews {
  workspace: WorkspaceViews;
  // The champion picker, shown in the main area while the draft's picker target is set.
  picker?: ReactNode;
  // The administrators' Debug Log, shown in the main area instead of the picker while open.
  debugLog?: ReactNode;
  // How first-run setup's pick and ban steps open the picker on a slot (setup closes itself).
  openPicker?: (slot: ChoiceSlot) => void;
  // The updater's part of the settings' Data section (check or install, its note, the release
  // notes, repair), shown in both the overlay and the embedded panel.
  settingsDataExtras?: ReactNode;
  // Overlays of the other areas, drawn over the workspace (they place themselves in the stack).
  overlays?: ReactNode;
}

const settingsDataExtras: ReactNode = <SettingsUpdates />;

export const appViews: AppViews = {
  workspace: {
    draft: <DraftPlanTab />,
    automation: (
      <>
        <AutomationTab />
        <PersonalBanListCard />
      </>
    ),
    tools: (
      <>
        <RiotProfileCard />
        <ProfileLeaderboardCard />
        <SmartBansCard />
        <MatchAnalysisCard />
        <RoleAutoPickCard />
      </>
    ),
    dodgeTimerBar: <DodgeTimerBar />,
    startSection: <StartSection />,
    settings: (
      <SettingsPanel
        onClose={() => appStore.getState().setWorkspaceTab("draft")}
        dataSectionExtras={settingsDataExtras}
      />
    ),
    guestLink: <GuestSignInLink />,
  },
  settingsDataExtras,
  picker: <ChampionPicker />,
  debugLog: <DebugLog />,
  overlays: (
    <>
      <CompanionOverlays />
      <CommunityOverlays />
    </>
  ),
};
