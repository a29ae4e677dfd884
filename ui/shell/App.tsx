import { useEffect } from "react";

import { useApp } from "../state/app";
import { useDraft } from "../state/draft";
import { useOverlays } from "../state/overlays";
import { sessionStore, useSession } from "../state/session";
import "./App.css";
import { boot } from "./boot";
import { MainArea } from "./MainArea";
import { SetupDialog } from "./SetupDialog";
import { TitleBar } from "./TitleBar";
import { TrayCloseDialog } from "./TrayCloseDialog";
import { appViews, type AppViews } from "./views";
import { Workspace } from "./Workspace";

// The web view's own context menu offers reload and inspect; only administrators get it.
export function suppressContextMenu(doc: Document, isAdmin: () => boolean): () => void {
  const onMenu = (event: MouseEvent) => {
    if (!isAdmin()) event.preventDefault();
  };
  doc.addEventListener("contextmenu", onMenu);
  return () => doc.removeEventListener("contextmenu", onMenu);
}

function FloatingMain({ views }: { views: AppViews }) {
  const isAdmin = useSession((s) => s.session.isAdmin);
  const debugLog = useOverlays((s) => s.debugLog);
  const pickerOpen = useDraft((s) => s.pickerTarget !== null);
  if (isAdmin && debugLog && views.debugLog) {
    return <MainArea label="Debug Log">{views.debugLog}</MainArea>;
  }
  if (pickerOpen && views.picker) {
    return <MainArea label="Champion picker">{views.picker}</MainArea>;
  }
  return null;
}

export function App({ views = appViews, runBoot = true }: { views?: AppViews; runBoot?: boolean }) {
  useEffect(() => (runBoot ? boot() : undefined), [runBoot]);
  useEffect(() => suppressContextMenu(document, () => sessionStore.getState().session.isAdmin), []);
  const view = useApp((s) => s.view);
  return (
    <div className="app-frame">
      <TitleBar />
      {view === "app" && (
        <div className="app-body">
          <Workspace views={views.workspace} />
          <FloatingMain views={views} />
          <SetupDialog {...(views.openPicker ? { openPicker: views.openPicker } : {})} />
          <TrayCloseDialog />
        </div>
      )}
    </div>
  );
}
