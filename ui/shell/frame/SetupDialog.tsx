import { useApp } from "../../state/app";
import {
  activeProfile,
  isQueueDown,
  kQueueOptions,
  useDraft,
  type ChoiceSlot,
} from "../../state/draft";
import { useLcu } from "../../state/lcu";
import { canFinishSetup, setupStore, useSetup } from "../../state/setup";
import { Overlay } from "../../kit/Overlay";
import { openPickerOn } from "../../dashboard/picker/picker-store";
import { chooseSetupMode, finishSetup } from "../../state/setup-actions";
import "./SetupDialog.css";

function Step({
  number,
  done,
  title,
  detail,
  children,
}: {
  number: number;
  done: boolean;
  title: string;
  detail: string;
  children?: React.ReactNode;
}) {
  return (
    <li className="setup-step" data-done={done}>
      <span className="setup-step-number" aria-hidden="true">
        {done && number !== 2 ? "✓" : number}
      </span>
      <div className="setup-step-body">
        <div className="setup-step-title">{title}</div>
        <div className="setup-step-detail">{detail}</div>
      </div>
      {children}
    </li>
  );
}

// `openPicker` is how the pick and ban steps hand over to the champion picker; by default they set
// the draft's picker target, which is what shows the picker.
export function SetupDialog({
  openPicker = openPickerOn,
}: {
  openPicker?: (slot: ChoiceSlot) => void;
}) {
  const bootReady = useApp((s) => s.bootReady);
  const open = useSetup((s) => s.setupOpen);
  const banStep = useSetup((s) => s.banStep);
  const connected = useLcu((s) => s.lcuConnected);
  const profile = useLcu((s) => s.riotProfile);
  const ranked = useLcu((s) => s.rankedStatus);
  const gameModeIdx = useDraft((s) => s.gameModeIdx);
  const primaryPick = useDraft((s) => activeProfile(s).pick_champ);
  const primaryBan = useDraft((s) => activeProfile(s).ban_champ);
  if (!open || !bootReady) return null;

  // Setup closes before the picker opens over the workspace.
  const choose = (slot: ChoiceSlot) => {
    setupStore.getState().close();
    openPicker(slot);
  };

  const canFinish = canFinishSetup({ lcuConnected: connected, primaryPick, primaryBan, banStep });
  const selectedIdx = kQueueOptions[gameModeIdx] ? gameModeIdx : 0;
  return (
    <Overlay id="first-run-setup" label="Prepare Brisvane">
      <div className="setup-card">
        <div className="eyebrow">First-run setup</div>
        <h2 className="dialog-title">Prepare Brisvane</h2>
        <ol className="setup-steps">
          <Step
            number={1}
            done={connected}
            title="Connect League"
            detail={
              connected
                ? `Detected ${profile?.display_name || "your Riot account"}`
                : "Open League and sign in."
            }
          />
          <Step
            number={2}
            done
            title="Choose your game mode"
            detail={banStep ? "This queue has pick and ban." : "This queue has picks only."}
          >
            <select
              className="setup-select"
              aria-label="Game mode"
              value={selectedIdx}
              onChange={(e) => chooseSetupMode(Number(e.target.value))}
            >
              {kQueueOptions.map((queue, index) => (
                <option key={queue.queueId} value={index} disabled={isQueueDown(queue, ranked)}>
                  {queue.label}
                </option>
              ))}
            </select>
          </Step>
          <Step
            number={3}
            done={primaryPick !== ""}
            title="Choose your first pick"
            detail={primaryPick ? "Primary pick configured." : "Select the champion you want most."}
          >
            <button
              type="button"
              className="btn btn-small"
              aria-label="Choose your first pick"
              onClick={() => choose("pick_champ")}
            >
              {primaryPick || "Choose"}
            </button>
          </Step>
          {banStep && (
            <Step
              number={4}
              done={primaryBan !== ""}
              title="Choose your first ban"
              detail={primaryBan ? "Primary ban configured." : "Select your usual ban."}
            >
              <button
                type="button"
                className="btn btn-small"
                aria-label="Choose your first ban"
                onClick={() => choose("ban_champ")}
              >
                {primaryBan || "Choose"}
              </button>
            </Step>
          )}
        </ol>
        <div className="dialog-actions">
          <button
            type="button"
            className="btn btn-ghost"
            onClick={() => setupStore.getState().close()}
          >
            Explore app first
          </button>
          <button
            type="button"
            className="btn btn-primary"
            disabled={!canFinish}
            onClick={finishSetup}
          >
            {canFinish ? "Finish setup" : "Complete the steps above"}
          </button>
        </div>
      </div>
    </Overlay>
  );
}
