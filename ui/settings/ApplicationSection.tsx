import { playSound } from "../sounds";
import { Row, Section, Switch } from "./controls";
import { kMaxLockDelay, stepLockDelay, type SettingsDraft } from "./settings-draft";

export interface ApplicationSectionProps {
  draft: SettingsDraft;
  edit: (next: (draft: SettingsDraft) => SettingsDraft) => void;
  bootError: string;
  onStartOnBoot: (on: boolean) => void;
  onMinimizeToTray: (on: boolean) => void;
}

// General › Application: start-up and tray (both act at once), sounds, analytics, lock delay.
export function ApplicationSection({
  draft,
  edit,
  bootError,
  onStartOnBoot,
  onMinimizeToTray,
}: ApplicationSectionProps) {
  return (
    <Section title="Application">
      <Row label="Run Brisvane on startup" sub="Automatically launch when your PC starts">
        <Switch
          label="Run Brisvane on startup"
          checked={draft.startOnBoot}
          onChange={onStartOnBoot}
        />
      </Row>
      <Row
        label="Minimize to system tray"
        sub="Pressing close keeps the app running in the background"
      >
        <Switch
          label="Minimize to system tray"
          checked={draft.minimizeToTray}
          onChange={onMinimizeToTray}
        />
      </Row>
      {bootError !== "" && (
        <div className="st-error" role="alert">
          {bootError}
        </div>
      )}
      <Row label="Sound effects" sub="Play sounds on lock, ban, and match found">
        <Switch
          label="Sound effects"
          checked={draft.sound}
          onChange={(sound) => edit((d) => ({ ...d, sound }))}
        />
      </Row>
      <Row
        label="Improve smart bans"
        sub="Share anonymous draft stats so future ban suggestions get smarter"
      >
        <Switch
          label="Improve smart bans"
          checked={draft.analytics}
          onChange={(analytics) => edit((d) => ({ ...d, analytics }))}
        />
      </Row>
      {draft.sound && (
        <div className="st-test-sounds">
          <button type="button" className="btn btn-small" onClick={() => playSound("lock")}>
            Test Lock
          </button>
          <button type="button" className="btn btn-small" onClick={() => playSound("match-found")}>
            Test Match
          </button>
          <button type="button" className="btn btn-small" onClick={() => playSound("ban")}>
            Test Ban
          </button>
        </div>
      )}
      <Row label="Auto-lock delay" sub="Wait before locking to appear more human (0–20s)">
        <div className="st-stepper">
          <button
            type="button"
            className="btn btn-small"
            aria-label="Shorter lock delay"
            disabled={draft.lockDelay <= 0}
            onClick={() => edit((d) => stepLockDelay(d, -1))}
          >
            −
          </button>
          <span className="st-stepper-value" data-testid="lock-delay-value">
            {draft.lockDelay}s
          </span>
          <button
            type="button"
            className="btn btn-small"
            aria-label="Longer lock delay"
            disabled={draft.lockDelay >= kMaxLockDelay}
            onClick={() => edit((d) => stepLockDelay(d, 1))}
          >
            +
          </button>
        </div>
      </Row>
    </Section>
  );
}
