import type { MouseEvent } from "react";

import { shell } from "../bridge";
import { useApp } from "../state/app";
import { ConnectionIndicator } from "./ConnectionIndicator";
import { Emblem } from "./Emblem";
import "./TitleBar.css";
import { WindowControls } from "./WindowControls";

const ignore = () => {};

// Presses on buttons and links stay theirs; the rest of the bar moves the frameless window.
function onBarEvent(event: MouseEvent): boolean {
  return event.button === 0 && !(event.target as Element).closest("button, a, input");
}

export function TitleBar() {
  const version = useApp((s) => s.appVersion);
  return (
    <header
      className="title-bar"
      onMouseDown={(e) => {
        if (onBarEvent(e) && e.detail === 1) shell.window.startDragging().catch(ignore);
      }}
      onDoubleClick={(e) => {
        if (onBarEvent(e)) shell.window.toggleMaximize().catch(ignore);
      }}
    >
      <div className="lockup">
        <Emblem />
        <span className="lockup-name">Brisvane</span>
        {version && <span className="lockup-version">v{version}</span>}
      </div>
      <div className="title-bar-middle">
        <ConnectionIndicator />
      </div>
      <WindowControls />
    </header>
  );
}
