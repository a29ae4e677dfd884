import type { MouseEvent, ReactNode } from "react";

import { shell } from "../../bridge";
import { useLcu } from "../../state/lcu";
import { AccountMenu } from "./AccountMenu";
import { ConnectionIndicator } from "./ConnectionIndicator";
import { Emblem } from "../../kit/Emblem";
import { ProfileButton, TrophyButton } from "../../community";
import "./TitleBar.css";
import { WindowControls } from "./WindowControls";

const ignore = () => {};

// Presses on buttons and links stay theirs; the rest of the bar moves the frameless window.
function onBarEvent(event: MouseEvent): boolean {
  return event.button === 0 && !(event.target as Element).closest("button, a, input");
}

// The bar with what never depends on state (the lockup and the window controls) and places for
// the rest. The page's document carries a static copy of it (StaticFrame) until the script runs.
export function TitleBarFrame({
  left,
  centre,
  right,
}: {
  left?: ReactNode;
  centre?: ReactNode;
  right?: ReactNode;
}) {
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
      <div className="title-bar-left">
        <div className="lockup" role="img" aria-label="Brisvane">
          <Emblem size={20} />
          <span className="lockup-name" aria-hidden="true">
            Brisvane
          </span>
        </div>
        {left}
      </div>
      <div className="title-bar-centre">{centre}</div>
      <div className="title-bar-right">
        {right}
        <WindowControls />
      </div>
    </header>
  );
}

export function TitleBar() {
  const profile = useLcu((s) => s.riotProfile);
  return (
    <TitleBarFrame
      left={<TrophyButton />}
      centre={profile ? <ProfileButton profile={profile} /> : <ConnectionIndicator />}
      right={
        <>
          <AccountMenu />
          <span className="title-bar-separator" aria-hidden="true" />
        </>
      }
    />
  );
}
