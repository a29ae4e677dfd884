import { useEffect } from "react";

import { listen } from "../bridge";
import {
  receiveStatus,
  startLiveChoiceUpdates,
  toggleAutomation,
  useAutomation,
} from "./automation";
import "./dashboard.css";
import { startQueueAutoLoad } from "./profiles";
import { statusTone } from "./readiness";
import { startRoleDetection } from "./role-auto-pick";

// The dashboard's background work: the status subscription, the queue auto-load, the live
// choice updates and role detection. It lives with the start section because that is on screen
// whichever tab is shown.
function useDashboardRuntime(): void {
  useEffect(() => {
    const stops = [
      listen("auto-status", receiveStatus),
      startQueueAutoLoad(),
      startLiveChoiceUpdates(),
      startRoleDetection(),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);
}

export function StartSection() {
  useDashboardRuntime();
  const status = useAutomation((s) => s.status);
  const running = useAutomation((s) => s.running);
  return (
    <div className="db-start">
      <p className="db-start-status" data-tone={statusTone(status.phase)} aria-live="polite">
        {status.message}
      </p>
      <button
        type="button"
        className="db-start-button"
        data-running={running}
        onClick={() => void toggleAutomation()}
      >
        <span className="db-start-mark">{running ? "⏹" : "▶"}</span>
        {running ? "  Stop" : "  Start"}
      </button>
    </div>
  );
}
