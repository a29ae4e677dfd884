import { useEffect, useRef, useState } from "react";

import { ContinueSetupButton } from "./ContinueSetupButton";
import { useServices } from "../services/services";
import { Overlay } from "../kit/Overlay";
import { activeProfile, queueAt, useDraft } from "../state/draft";
import { useLcu } from "../state/lcu";
import { useSession } from "../state/session";
import { useStatus } from "../state/status";
import { acknowledgeAutoAccept, turnAutoAcceptOff } from "./auto-accept";
import { setAutomationOptions, useAutomation } from "../state/automation";
import "./dashboard.css";
import { diagnosticCard, readinessRows, timelineItems } from "./readiness";
import { runSimulation } from "./simulation";
import { choicesOf } from "./start-rules";
import { Toggle } from "./Toggle";

function ReadinessPanel() {
  const connected = useLcu((s) => s.lcuConnected);
  const displayName = useLcu((s) => s.riotProfile?.display_name ?? null);
  const queue = useDraft((s) => queueAt(s.gameModeIdx));
  const profile = useDraft(activeProfile);
  const running = useStatus((s) => s.running);
  const simulating = useAutomation((s) => s.simulating);
  const services = useServices();
  const rows = readinessRows({
    connected,
    riotDisplayName: displayName,
    queue,
    choices: choicesOf(profile),
  });
  const ready = rows.filter((r) => r.ready).length;
  // A simulation started here ends with the panel that shows its button.
  const stopSimulation = useRef<(() => void) | null>(null);
  useEffect(() => () => stopSimulation.current?.(), []);
  return (
    <section className="db-card" aria-labelledby="db-readiness">
      <header className="db-card-header">
        <h3 className="db-card-title" id="db-readiness">
          Automation Readiness
        </h3>
        <span className="db-count" data-all={ready === rows.length}>
          {ready}/{rows.length}
        </span>
      </header>
      <ul className="db-readiness">
        {rows.map((row) => (
          <li key={row.label} className="db-readiness-row" data-ready={row.ready}>
            <span className="db-readiness-mark" aria-hidden="true">
              {row.ready ? "✓" : "!"}
            </span>
            <span className="db-readiness-label">{row.label}</span>
            <span className="db-readiness-detail">{row.detail}</span>
          </li>
        ))}
      </ul>
      <button
        type="button"
        className="db-button db-button-ghost"
        disabled={running || simulating}
        onClick={() => (stopSimulation.current = runSimulation(services.timers))}
      >
        {simulating ? "Running simulation..." : "Run champ-select simulation"}
      </button>
    </section>
  );
}

function TimelineCard() {
  const log = useStatus((s) => s.entries);
  const phase = useStatus((s) => s.status.phase);
  const running = useStatus((s) => s.running);
  const connected = useLcu((s) => s.lcuConnected);
  const primaryPick = useDraft((s) => activeProfile(s).pick_champ);
  const items = timelineItems({ log, currentPhase: phase, running, connected, primaryPick });
  return (
    <section className="db-card" aria-labelledby="db-timeline">
      <header className="db-card-header">
        <h3 className="db-card-title" id="db-timeline">
          Automation timeline
        </h3>
        <span className="db-live" data-live={running}>
          {running ? "Live" : "Idle"}
        </span>
      </header>
      <ol className="db-timeline">
        {items.map((item) => (
          <li
            key={item.key}
            className="db-timeline-item"
            data-tone={item.tone}
            data-from-log={item.fromLog}
          >
            <span className="db-timeline-dot" aria-hidden="true" />
            <span className="db-timeline-label">{item.label}</span>
            <span className="db-timeline-detail">{item.detail}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}

function DiagnosticCard() {
  const status = useStatus((s) => s.status);
  const connected = useLcu((s) => s.lcuConnected);
  const primaryBan = useDraft((s) => activeProfile(s).ban_champ);
  const card = diagnosticCard(status, connected, primaryBan);
  if (!card) return null;
  return (
    <section className="db-card db-diagnostic" aria-label={card.title} role="alert">
      <h3 className="db-card-title">{card.title}</h3>
      <p className="db-diagnostic-detail">{card.detail}</p>
      <p className="db-diagnostic-advice">{card.advice}</p>
    </section>
  );
}

function AutoAcceptWarning({ onAcknowledge }: { onAcknowledge: () => void }) {
  return (
    <Overlay id="auto-accept-warning" label="Warning">
      <div className="db-warning">
        <div className="db-warning-icon" aria-hidden="true">
          ⚠️
        </div>
        <h2 className="db-warning-title">Warning</h2>
        <p className="db-warning-text">
          Auto-accept is against Riot Games&apos; Terms of Service. Use this feature at your own
          discretion. The creator of this tool is not responsible for any misuse, penalties, or
          account actions resulting from its use.
        </p>
        <button type="button" className="db-button db-button-primary" onClick={onAcknowledge}>
          I Acknowledge
        </button>
      </div>
    </Overlay>
  );
}

function AdminAutoAccept() {
  const autoAccept = useAutomation((s) => s.options.autoAccept);
  const acceptMode = useAutomation((s) => s.options.acceptMode);
  const services = useServices();
  const [warning, setWarning] = useState(false);
  return (
    <>
      <Toggle
        label="Auto-accept"
        checked={autoAccept}
        onChange={(on) => (on ? setWarning(true) : turnAutoAcceptOff(services))}
      />
      {autoAccept && (
        <div className="db-option-row">
          <span className="db-option-label">Speed</span>
          <div className="db-segmented" role="group" aria-label="Speed">
            <button
              type="button"
              aria-pressed={acceptMode === "instant"}
              onClick={() => setAutomationOptions({ acceptMode: "instant" })}
            >
              Instant
            </button>
            <button
              type="button"
              aria-pressed={acceptMode === "slow"}
              onClick={() => setAutomationOptions({ acceptMode: "slow" })}
            >
              9s
            </button>
          </div>
        </div>
      )}
      {warning && (
        <AutoAcceptWarning
          onAcknowledge={() => {
            setWarning(false);
            acknowledgeAutoAccept(services);
          }}
        />
      )}
    </>
  );
}

function AutomationOptionsCard() {
  const isAdmin = useSession((s) => s.session.isAdmin);
  const playAgain = useAutomation((s) => s.options.playAgain);
  const lockDelay = useAutomation((s) => s.options.autoLockDelay);
  const instantLock = useDraft((s) => queueAt(s.gameModeIdx).instantLock);
  return (
    <section className="db-card" aria-label="Automation options">
      {isAdmin && <AdminAutoAccept />}
      <Toggle
        label="Play again"
        checked={playAgain}
        onChange={(on) => setAutomationOptions({ playAgain: on })}
      />
      {instantLock ? (
        <div className="db-option-note">⚡ Instant lock — no ban phase</div>
      ) : (
        lockDelay > 0 && <div className="db-option-note">Lock delay: {lockDelay}s</div>
      )}
    </section>
  );
}

export function AutomationTab() {
  return (
    <div className="db-stack">
      {/* The personal ban list card joins here for signed-in users. */}
      <h3 className="db-section-title">Automation</h3>
      <ReadinessPanel />
      <TimelineCard />
      <ContinueSetupButton />
      <DiagnosticCard />
      <AutomationOptionsCard />
    </div>
  );
}
