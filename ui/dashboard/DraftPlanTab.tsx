import { activeProfile, isQueueDown, kQueueOptions, queueAt, useDraft } from "../state/draft";
import { useLcu } from "../state/lcu";
import { useAutomation } from "../state/automation";
import "./dashboard.css";
// After the dashboard's styles, so the companion's come later in the page's one style sheet.
import { SuggestedBans } from "../companion";
import { ProfileMenu } from "./ProfileMenu";
import { boundProfile, profileActions } from "./profiles";
import { draftPreview, rankedQueueLine } from "./readiness";
import { Slot } from "./Slot";
import { choicesOf } from "./start-rules";

function GameModeSection() {
  const gameModeIdx = useDraft((s) => s.gameModeIdx);
  const connected = useLcu((s) => s.lcuConnected);
  const ranked = useLcu((s) => s.rankedStatus);
  const queue = queueAt(gameModeIdx);
  const line = rankedQueueLine(queue, connected, ranked);
  const selected = kQueueOptions[gameModeIdx] ? gameModeIdx : 0;
  return (
    <section className="db-card" aria-labelledby="db-game-mode">
      <h3 className="db-card-title" id="db-game-mode">
        Game Mode
      </h3>
      <div className="db-select-wrap">
        <select
          className="db-select"
          aria-label="Game Mode"
          value={selected}
          onChange={(e) => profileActions.chooseQueue(Number(e.target.value))}
        >
          {kQueueOptions.map((option, index) => {
            const down = isQueueDown(option, ranked);
            return (
              <option key={option.queueId} value={index} disabled={down}>
                {down ? `${option.label} (Down)` : option.label}
              </option>
            );
          })}
        </select>
        <span className="db-caret db-select-caret" aria-hidden="true">
          ⌄
        </span>
      </div>
      <div className="db-ranked-line" data-tone={line.tone}>
        <span className="db-ranked-dot" aria-hidden="true" />
        <span className="db-ranked-title">Ranked queue check</span>
        <span className="db-ranked-text">{line.text}</span>
      </div>
    </section>
  );
}

function QueueBindingCard() {
  const queue = useDraft((s) => queueAt(s.gameModeIdx));
  const bound = useDraft(boundProfile);
  const active = useDraft(activeProfile);
  return (
    <div className="db-binding" data-bound={bound !== null} data-testid="queue-binding">
      <div className="db-binding-text">
        {bound ? (
          <>
            <div className="db-binding-title">Auto-loads {bound.name}</div>
            <div className="db-binding-detail">{queue.label} switches to this profile.</div>
          </>
        ) : (
          <>
            <div className="db-binding-title">No queue profile bound</div>
            <div className="db-binding-detail">
              Bind {active.name} to {queue.label}.
            </div>
          </>
        )}
      </div>
      <div className="db-binding-actions">
        <button
          type="button"
          className="db-button db-button-small"
          onClick={profileActions.bindQueue}
        >
          Bind
        </button>
        {bound && (
          <button
            type="button"
            className="db-button db-button-small db-button-ghost"
            onClick={profileActions.clearQueueBinding}
          >
            Clear
          </button>
        )}
      </div>
    </div>
  );
}

function ProfilesSection() {
  return (
    <section className="db-card" aria-labelledby="db-profiles">
      <h3 className="db-card-title" id="db-profiles">
        Profiles
      </h3>
      <ProfileMenu />
      <QueueBindingCard />
    </section>
  );
}

function DraftPreview() {
  const queue = useDraft((s) => queueAt(s.gameModeIdx));
  const profile = useDraft(activeProfile);
  const lockDelay = useAutomation((s) => s.options.autoLockDelay);
  const steps = draftPreview(queue, choicesOf(profile), lockDelay);
  return (
    <section className="db-card db-span-2" aria-labelledby="db-preview">
      <h3 className="db-card-title" id="db-preview">
        Draft Preview
      </h3>
      <ol className="db-preview">
        {steps.map((step, i) => (
          <li key={step.label} className="db-preview-step" data-state={step.state}>
            <span className="db-preview-number" aria-hidden="true">
              {i + 1}
            </span>
            <span className="db-preview-label">{step.label}</span>
            <span className="db-preview-value">{step.value}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}

export function DraftPlanTab() {
  const hasBans = useDraft((s) => queueAt(s.gameModeIdx).hasBans);
  return (
    <div className="db-plan-grid">
      <GameModeSection />
      <ProfilesSection />
      <DraftPreview />
      <section className="db-card" aria-labelledby="db-picks">
        <h3 className="db-card-title" id="db-picks">
          Your Picks
        </h3>
        <div className="db-slots">
          <Slot slot="pick_champ" />
          <Slot slot="pick_backup" />
          <Slot slot="pick_third" />
        </div>
      </section>
      {hasBans && (
        <section className="db-card" aria-labelledby="db-bans">
          <h3 className="db-card-title" id="db-bans">
            Bans
          </h3>
          <SuggestedBans />
          <div className="db-slots">
            <Slot slot="ban_champ" />
            <Slot slot="ban_backup" />
            <Slot slot="ban_third" />
          </div>
        </section>
      )}
    </div>
  );
}
