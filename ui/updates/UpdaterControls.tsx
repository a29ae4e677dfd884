import { useServices } from "../services/services";
import "./updates.css";
import { useApp, type UpdaterState } from "../state/app";
import { updaterDeps, type UpdatesOptions } from "./runtime";
import { checkOrInstall, repair } from "./updater";

function buttonLabel(updater: UpdaterState): string {
  switch (updater.status) {
    case "checking":
      return "⏳ Checking...";
    case "available":
      return `⬆ Install v${updater.offer?.version ?? ""}`;
    case "installing":
      return "⏳ Installing...";
    case "up-to-date":
      return "✓ Up to date";
    case "error":
      return "⚠ Check failed";
    default:
      return "🔄 Check for Updates";
  }
}

// After "Install" in a build that never installs updates (serve mode): the download was checked,
// and installing is left to the desktop program. Shown in the settings and in the update bar.
export function CheckedNotInstalledNote({ version }: { version: string }) {
  return (
    <span className="updater-note updater-note-offer" role="note">
      v{version} was downloaded and checked. This build installs updates only in the desktop
      program.
    </span>
  );
}

// The settings panel's updater button with its note and the offered version's notes.
export function UpdaterControls({ options = {} }: { options?: UpdatesOptions }) {
  const services = useServices();
  const updater = useApp((s) => s.updater);
  const busy = updater.status === "checking" || updater.status === "installing";
  const version = updater.offer?.version ?? "";
  return (
    <div className="updater-controls">
      <div className="updater-row">
        <button
          type="button"
          className={`btn ${updater.status === "available" ? "btn-primary updater-offer" : ""}`}
          disabled={busy}
          onClick={() => void checkOrInstall(updaterDeps(services, options))}
        >
          {buttonLabel(updater)}
        </button>
        {updater.status === "up-to-date" && (
          <span className="updater-note updater-note-ok">You&apos;re on the latest version.</span>
        )}
        {updater.status === "available" &&
          (updater.checkedNotInstalled ? (
            <CheckedNotInstalledNote version={version} />
          ) : (
            <span className="updater-note updater-note-offer">v{version} is ready to install.</span>
          ))}
        {updater.status === "error" && (
          <span className="updater-note updater-note-error">{updater.error}</span>
        )}
      </div>
      {updater.status === "available" && updater.offer?.notes && (
        <div className="updater-notes">
          <div className="updater-notes-title">What changed in v{version}</div>
          <p className="updater-notes-text">{updater.offer.notes}</p>
        </div>
      )}
    </div>
  );
}

// "Repair / reinstall" beside it in the settings panel.
export function RepairButton({ options = {} }: { options?: UpdatesOptions }) {
  const services = useServices();
  const busy = useApp((s) => s.updater.status === "checking" || s.updater.status === "installing");
  return (
    <button
      type="button"
      className="btn"
      disabled={busy}
      onClick={() => void repair(updaterDeps(services, options))}
    >
      Repair / reinstall
    </button>
  );
}
