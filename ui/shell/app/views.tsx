import type { ReactNode } from "react";

import { DataActions } from "../../account/DataActions";
import { GuestSignInLink } from "../../account/GuestSignInLink";
import { SettingsPanel } from "../../settings";
import { appStore } from "../../state/app";

import { DraftPlanTab } from "../../dashboard/DraftPlanTab";
import { StartSection } from "../../dashboard/StartSection";
import { CompanionOverlays, DodgeTimerBar } from "../../companion";
import { CommunityOverlays } from "../../community";
import type { ChoiceSlot } from "../../state/draft";
import { SettingsUpdates } from "../../updates";
import { lazyView } from "../../kit/lazy-view";
import type { WorkspaceViews } from "../frame/Workspace";

// Where the screens of the other areas are plugged into the frame: the workspace tabs, the
// start section and the floating main area. An area that lands replaces its entry here.
// What the page shows at start (the draft tab, the start section, the overlays' own rules) is
// imported as usual; a screen that only shows later comes through lazyView from its own module,
// so its code loads when it is first shown.
export interface AppViews {
  workspace: WorkspaceViews;
  // The champion picker, shown in the main area while the draft's picker target is set.
  picker?: ReactNode;
  // The administrators' Debug Log, shown in the main area instead of the picker while open.
  debugLog?: ReactNode;
  // How first-run setup's pick and ban steps open the picker on a slot (setup closes itself).
  openPicker?: (slot: ChoiceSlot) => void;
  // The other areas' part of the settings' Data section, shown in both the overlay and the
  // embedded panel: the account's restart and reset, then the updater's (check or install, its
  // note, the release notes, repair).
  settingsDataExtras?: ReactNode;
  // Overlays of the other areas, drawn over the workspace (they place themselves in the stack).
  overlays?: ReactNode;
}

const settingsDataExtras: ReactNode = (
  <>
    <DataActions />
    <SettingsUpdates />
  </>
);

const AutomationTab = lazyView(() => import("../../dashboard/AutomationTab"), "AutomationTab");
const PersonalBanListCard = lazyView(
  () => import("../../companion/PersonalBanListCard"),
  "PersonalBanListCard",
);
const RiotProfileCard = lazyView(() => import("../../community/ProfileCards"), "RiotProfileCard");
const ProfileLeaderboardCard = lazyView(
  () => import("../../community/ProfileCards"),
  "ProfileLeaderboardCard",
);
const SmartBansCard = lazyView(() => import("../../companion/ToolsCards"), "SmartBansCard");
const MatchAnalysisCard = lazyView(() => import("../../companion/ToolsCards"), "MatchAnalysisCard");
const RoleAutoPickCard = lazyView(
  () => import("../../dashboard/RoleAutoPickCard"),
  "RoleAutoPickCard",
);
const ChampionPicker = lazyView(
  () => import("../../dashboard/picker/ChampionPicker"),
  "ChampionPicker",
);
const DebugLog = lazyView(() => import("../../companion/DebugLog"), "DebugLog");

// Dialogs of the frame, open only once asked for.
export const SignInDialog = lazyView(() => import("../../account/SignInDialog"), "SignInDialog");
export const AdminPanel = lazyView(() => import("../../admin/AdminPanel"), "AdminPanel");

// Screens that take the place of the frame's body only in their moment of the account's life.
export const VerifyEmailScreen = lazyView(
  () => import("../../account/VerifyEmailScreen"),
  "VerifyEmailScreen",
);
export const UsernameScreen = lazyView(
  () => import("../../account/UsernameScreen"),
  "UsernameScreen",
);

// The champion picker is the one later screen a player opens again and again, with a draft's
// clock running, so the page fetches its code once it has settled; every other screen loads the
// first time it is shown, and an idle page holds no code for screens never opened.
export function preloadPicker(): Promise<void> {
  return ChampionPicker.preload();
}

// Loads every screen of the frame that is not shown at start, for a frame that must draw any of
// them at once (the frame's tests, which open them one after the other).
export function preloadViews(): Promise<void> {
  const views = [
    AutomationTab,
    PersonalBanListCard,
    RiotProfileCard,
    ProfileLeaderboardCard,
    SmartBansCard,
    MatchAnalysisCard,
    RoleAutoPickCard,
    ChampionPicker,
    DebugLog,
    VerifyEmailScreen,
    UsernameScreen,
    SignInDialog,
    AdminPanel,
    SettingsPanel,
  ];
  return Promise.all(views.map((v) => v.preload())).then(() => undefined);
}

export const appViews: AppViews = {
  workspace: {
    draft: <DraftPlanTab />,
    automation: (
      <>
        <PersonalBanListCard />
        <AutomationTab />
      </>
    ),
    tools: (
      <>
        <RiotProfileCard />
        <MatchAnalysisCard />
        <RoleAutoPickCard />
        <SmartBansCard />
        <ProfileLeaderboardCard />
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
