import { useEffect, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";

import { DeviceBanScreen } from "../../account/DeviceBanScreen";
import { AppBackground, SettingsOverlay } from "../../settings";

import { useApp } from "../../state/app";
import { usePickerTarget } from "../../dashboard/picker/picker-store";
import { useOverlays, type OverlayFlag } from "../../state/overlays";
import { sessionStore, useSession } from "../../state/session";
import "./App.css";
import { boot } from "./boot";
import { MainArea } from "../frame/MainArea";
import { onMemoryPressure } from "./memory-pressure";
import { ServicesProvider, type Services } from "../../services/services";
import { pageServices } from "./page-services";
import { SetupDialog } from "../frame/SetupDialog";
import { TitleBar } from "../frame/TitleBar";
import { TrayCloseDialog } from "../frame/TrayCloseDialog";
import {
  AdminPanel,
  appViews,
  SignInDialog,
  UsernameScreen,
  VerifyEmailScreen,
  type AppViews,
} from "./views";
import { Workspace } from "../frame/Workspace";
import { UpdatesLayer } from "../../updates";

// The web view's own context menu offers reload and inspect; only administrators get it.
export function suppressContextMenu(doc: Document, isAdmin: () => boolean): () => void {
  const onMenu = (event: MouseEvent) => {
    if (!isAdmin()) event.preventDefault();
  };
  doc.addEventListener("contextmenu", onMenu);
  return () => doc.removeEventListener("contextmenu", onMenu);
}

// A dialog whose code loads the first time it is opened: nothing of it is drawn, or loaded, while
// its flag is clear.
function WhenOpen({ flag, children }: { flag: OverlayFlag; children: ReactNode }) {
  return useOverlays((s) => s[flag]) ? children : null;
}

function FloatingMain({ views }: { views: AppViews }) {
  const isAdmin = useSession((s) => s.session.isAdmin);
  const debugLog = useOverlays((s) => s.debugLog);
  const pickerOpen = usePickerTarget() !== null;
  // Once opened, the picker stays mounted under a hidden main area, so that opening it again
  // shows the cards it already has (see ChampionPicker). The Debug Log takes its place as before.
  const [pickerKept, setPickerKept] = useState(false);
  if (pickerOpen && !pickerKept) setPickerKept(true);
  // Kept for speed only: under memory pressure a hidden grid goes (an open one stays).
  useEffect(() => onMemoryPressure(() => flushSync(() => setPickerKept(false))), []);
  const showDebugLog = Boolean(isAdmin && debugLog && views.debugLog);
  return (
    <>
      {showDebugLog && <MainArea label="Debug Log">{views.debugLog}</MainArea>}
      {views.picker && !showDebugLog && (pickerOpen || pickerKept) && (
        <MainArea label="Champion picker" hidden={!pickerOpen}>
          {views.picker}
        </MainArea>
      )}
    </>
  );
}

export function App({
  views = appViews,
  runBoot = true,
  services = pageServices(),
}: {
  views?: AppViews;
  runBoot?: boolean;
  services?: Services;
}) {
  // One services object for the page's whole life: boot and the components share it.
  const [pageWide] = useState(services);
  useEffect(() => (runBoot ? boot(pageWide) : undefined), [runBoot, pageWide]);
  useEffect(() => suppressContextMenu(document, () => sessionStore.getState().session.isAdmin), []);
  const view = useApp((s) => s.view);
  // Under the device-ban screen nothing can be reached by the keyboard either.
  const banned = useApp((s) => s.deviceBan.banned);
  return (
    <ServicesProvider services={pageWide}>
      <div className="app-frame">
        <AppBackground />
        <TitleBar />
        {view === "app" && (
          <div className="app-body" inert={banned}>
            <Workspace views={views.workspace} />
            <FloatingMain views={views} />
            <SetupDialog {...(views.openPicker ? { openPicker: views.openPicker } : {})} />
            <TrayCloseDialog />
            <SettingsOverlay dataSectionExtras={views.settingsDataExtras} />
            <WhenOpen flag="signIn">
              <SignInDialog />
            </WhenOpen>
            <WhenOpen flag="adminPanel">
              <AdminPanel />
            </WhenOpen>
            {views.overlays}
          </div>
        )}
        {view === "verify_email" && <VerifyEmailScreen />}
        {view === "setup_username" && <UsernameScreen />}
        <DeviceBanScreen />
        <UpdatesLayer />
      </div>
    </ServicesProvider>
  );
}
