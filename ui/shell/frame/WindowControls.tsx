import { useRef } from "react";

import { shell } from "../../bridge";
import { appStore, useApp } from "../../state/app";
import { overlayStore } from "../../state/overlays";
import { closeActionFromStorage, hideWindow } from "./close-button";

// Window operations can fail (no window manager, serve mode); there is nothing useful to show.
const ignore = () => {};

function onClose() {
  switch (closeActionFromStorage()) {
    case "close":
      shell.window.close().catch(ignore);
      break;
    case "show-tray-dialog":
      overlayStore.getState().open("trayClose");
      break;
    case "hide":
      void hideWindow();
      break;
  }
}

// The shell reports resizes, but the label must not depend on that alone: after the call the
// state is read back from the window. Presses run one after another, each deciding from the state
// the previous one read back, so a quick double click maximises and restores instead of
// maximising twice.
function toggleMaximized(): Promise<void> {
  const maximized = appStore.getState().windowMaximized;
  return (maximized ? shell.window.unmaximize() : shell.window.maximize())
    .then(() => shell.window.isMaximized())
    .then((now) => appStore.getState().setWindowMaximized(now))
    .catch(ignore);
}

export function WindowControls() {
  const maximized = useApp((s) => s.windowMaximized);
  const toggles = useRef<Promise<void>>(Promise.resolve());
  return (
    <div className="window-controls">
      <button
        type="button"
        className="window-button"
        aria-label="Minimize"
        title="Minimize"
        onClick={() => shell.window.minimize().catch(ignore)}
      >
        <svg viewBox="0 0 10 10" aria-hidden="true">
          <path d="M1 5.5h8" />
        </svg>
      </button>
      <button
        type="button"
        className="window-button"
        aria-label={maximized ? "Restore" : "Maximize"}
        title={maximized ? "Restore" : "Maximize"}
        onClick={() => (toggles.current = toggles.current.then(toggleMaximized))}
      >
        <svg viewBox="0 0 10 10" aria-hidden="true">
          {maximized ? (
            <path d="M2.5 3.5h5v5h-5zM3.5 3.5v-2h5v5h-1" />
          ) : (
            <path d="M1.5 1.5h7v7h-7z" />
          )}
        </svg>
      </button>
      <button
        type="button"
        className="window-button window-button-close"
        aria-label="Close"
        title="Close"
        onClick={onClose}
      >
        <svg viewBox="0 0 10 10" aria-hidden="true">
          <path d="M1.5 1.5l7 7M8.5 1.5l-7 7" />
        </svg>
      </button>
    </div>
  );
}
