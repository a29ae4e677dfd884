import { Overlay } from "../kit/Overlay";
import { useApp } from "../state/app";
import { useOverlays } from "../state/overlays";
import { useSetup } from "../state/setup";
import { notesFor } from "./release-notes";
import { rememberVersionSeen } from "./runtime";

export function ReleaseNotesDialog() {
  const due = useOverlays((s) => s.releaseNotes);
  const bootReady = useApp((s) => s.bootReady);
  const version = useApp((s) => s.appVersion);
  const setupOpen = useSetup((s) => s.setupOpen);
  if (!due || !bootReady || setupOpen || !version) return null;
  return (
    <Overlay id="release-notes" label={`What is new in Brisvane ${version}`}>
      <div className="release-notes">
        <button
          type="button"
          className="dialog-x"
          aria-label="Close update notes"
          onClick={rememberVersionSeen}
        >
          <svg viewBox="0 0 10 10" aria-hidden="true">
            <path d="M1.5 1.5l7 7M8.5 1.5l-7 7" />
          </svg>
        </button>
        <div className="eyebrow">Update installed</div>
        <h2 className="dialog-title">What is new in Brisvane {version}</h2>
        <p className="dialog-text">Here are the changes that matter when you open the app today.</p>
        <ol className="release-notes-list">
          {notesFor(version).map((entry, index) => (
            <li key={`${entry.tag}-${entry.title}`} className="release-note">
              <span className="release-note-number">{String(index + 1).padStart(2, "0")}</span>
              <div>
                <span className="release-note-tag">{entry.tag}</span>
                <div className="release-note-title">{entry.title}</div>
                <p className="release-note-body">{entry.body}</p>
              </div>
            </li>
          ))}
        </ol>
        <div className="dialog-actions">
          <button type="button" className="btn btn-primary" onClick={rememberVersionSeen}>
            Got it
          </button>
        </div>
      </div>
    </Overlay>
  );
}
