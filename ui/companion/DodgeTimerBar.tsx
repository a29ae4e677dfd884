import { useState } from "react";

import { useServices } from "../services/services";
import {
  kLongTimer,
  kShortTimer,
  progressPercent,
  remainingText,
  timerSubLine,
  useDodgeTimer,
  dodgeTimerStore,
} from "./dodge-timer";
import { usePulse } from "./pulse";
import "./companion.css";

function Pulse() {
  const { timers } = useServices();
  const ref = usePulse<HTMLSpanElement>(timers);
  return <span ref={ref} className="dodge-bar-pulse" aria-hidden="true" />;
}

// Above every tab: the queue-penalty countdown, or the quiet watcher with the manual timers.
export function DodgeTimerBar() {
  const timer = useDodgeTimer((s) => s.timer);
  const { clock } = useServices();
  const [adding, setAdding] = useState(false);

  return (
    <section className="dodge-bar" data-testid="dodge-timer" data-active={timer !== null}>
      <div className="dodge-bar-head">
        <span className="dodge-bar-mark" aria-hidden="true">
          !
        </span>
        <div>
          <div className="dodge-bar-title">Dodge Timer</div>
          <div className="dodge-bar-sub">
            {timer ? "Queue access countdown" : "Automatic Riot penalty detection"}
          </div>
        </div>
      </div>
      {timer ? (
        <div className="dodge-bar-timer" role="timer">
          <span className="dodge-bar-mark dodge-bar-mark-alert" aria-hidden="true">
            !
          </span>
          <div className="dodge-bar-body">
            <div className="dodge-bar-row">
              <span className="dodge-bar-name">
                {timer.automatic ? "Queue penalty detected" : "Manual dodge timer"}
              </span>
              <span className="dodge-bar-time" data-testid="dodge-remaining">
                {remainingText(timer.seconds)}
              </span>
            </div>
            <div className="dodge-bar-sub">{timerSubLine(timer)}</div>
            <div
              className="dodge-bar-progress"
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={Math.round(progressPercent(timer))}
            >
              <span style={{ width: `${Math.max(0, progressPercent(timer))}%` }} />
            </div>
          </div>
          <button
            type="button"
            className="btn btn-small btn-ghost"
            onClick={() => dodgeTimerStore.getState().dismiss(clock())}
          >
            {timer.automatic ? "Dismiss" : "Clear timer"}
          </button>
        </div>
      ) : (
        <div className="dodge-bar-idle">
          <Pulse />
          <div className="dodge-bar-body">
            <div className="dodge-bar-name">Automatic detection enabled</div>
            <div className="dodge-bar-sub">Watching Riot queue restrictions.</div>
          </div>
          {adding ? (
            <div className="dodge-bar-manual">
              <span className="dodge-bar-sub">Riot did not report a restriction?</span>
              {(
                [
                  ["Short timer", "6 min", kShortTimer],
                  ["Long timer", "30 min", kLongTimer],
                ] as const
              ).map(([label, length, kind]) => (
                <button
                  key={label}
                  type="button"
                  className="btn btn-small"
                  onClick={() => {
                    dodgeTimerStore.getState().startManual(kind, clock());
                    setAdding(false);
                  }}
                >
                  <span>{label}</span> <span className="dodge-bar-length">{length}</span>
                </button>
              ))}
              <button
                type="button"
                className="btn btn-small btn-ghost"
                onClick={() => setAdding(false)}
              >
                Cancel
              </button>
            </div>
          ) : (
            <button type="button" className="link-button" onClick={() => setAdding(true)}>
              Add a timer manually
            </button>
          )}
        </div>
      )}
    </section>
  );
}
