import { useEffect } from "react";

import { useApp } from "../state/app";
import { useOverlays } from "../state/overlays";
import { sessionStore, useSession } from "../state/session";
import "./App.css";
import { boot } from "./boot";
import { MainArea } from "./MainArea";
import { SetupDialog } from "./SetupDialog";
import { StatusPanel } from "./StatusPanel";
import { TitleBar } from "./TitleBar";
import { TrayCloseDialog } from "./TrayCloseDialog";
import { Workspace } from "./Workspace";

// The web view's own context menu offers reload and inspect; only administrators get it.
function useContextMenuRule() {
  useEffect(() => {
    const onMenu = (event: MouseEvent) => {
      if (!sessionStore.getState().session.isAdmin) event.preventDefault();
    };
    document.addEventListener("contextmenu", onMenu);
    return () => document.removeEventListener("contextmenu", onMenu);
  }, []);
}

export function App() {
  useEffect(() => boot(), []);
  useContextMenuRule();
  const view = useApp((s) => s.view);
  const isAdmin = useSession((s) => s.session.isAdmin);
  const debugLog = useOverlays((s) => s.debugLog);
  return (
    <div className="app-frame">
      <TitleBar />
      {view === "app" && (
        <div className="app-body">
          <Workspace />
          {isAdmin && debugLog && (
            <MainArea label="Debug Log">
              <StatusPanel />
            </MainArea>
          )}
          <SetupDialog />
          <TrayCloseDialog />
        </div>
      )}
    </div>
  );
}
