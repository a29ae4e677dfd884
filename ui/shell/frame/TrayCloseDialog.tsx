import { overlayStore, useOverlays } from "../../state/overlays";
import { keepRunningInTray } from "./close-button";
import { Emblem } from "../../kit/Emblem";
import { Overlay } from "../../kit/Overlay";

export function TrayCloseDialog() {
  const open = useOverlays((s) => s.trayClose);
  if (!open) return null;
  const cancel = () => overlayStore.getState().close("trayClose");
  const keepRunning = () => {
    cancel();
    void keepRunningInTray();
  };
  return (
    <Overlay id="tray-close" label="Brisvane will stay in your tray" onDismiss={cancel}>
      <div className="tray-dialog">
        <button type="button" className="dialog-x" aria-label="Cancel close" onClick={cancel}>
          <svg viewBox="0 0 10 10" aria-hidden="true">
            <path d="M1.5 1.5l7 7M8.5 1.5l-7 7" />
          </svg>
        </button>
        <div className="tray-badge" aria-hidden="true">
          <Emblem size={34} />
        </div>
        <div className="eyebrow">Still running</div>
        <h2 className="dialog-title">Brisvane will stay in your tray</h2>
        <p className="dialog-text">
          Close hides the window so pick and ban tools can keep watching in the background. Reopen
          it from the tray icon, or use Quit Brisvane in the tray menu to fully exit.
        </p>
        <div className="dialog-actions">
          <button type="button" className="btn btn-ghost" onClick={cancel}>
            Cancel
          </button>
          <button type="button" className="btn btn-primary" onClick={keepRunning}>
            Keep running
          </button>
        </div>
      </div>
    </Overlay>
  );
}
