import { useApp } from "../state/app";
import { useServices } from "../services/services";
import { updaterDeps } from "./runtime";
import { CheckedNotInstalledNote } from "./UpdaterControls";
import { checkOrInstall, dismissUpdateBar } from "./updater";

export function UpdateBar() {
  const services = useServices();
  const status = useApp((s) => s.updater.status);
  const version = useApp((s) => s.updater.offer?.version ?? "");
  const installing = useApp((s) => s.updater.installing);
  const checkedNotInstalled = useApp((s) => s.updater.checkedNotInstalled);
  if (status !== "available" && status !== "installing") return null;
  return (
    <div className="update-bar" role="status">
      <span className="update-bar-text">⬆ Brisvane {version} is available!</span>
      {checkedNotInstalled && <CheckedNotInstalledNote version={version} />}
      <button
        type="button"
        className="btn btn-primary btn-small"
        disabled={installing}
        onClick={() => void checkOrInstall(updaterDeps(services))}
      >
        {installing ? "Installing..." : "Install Now"}
      </button>
      {!installing && (
        <button
          type="button"
          className="update-bar-close"
          aria-label="Dismiss update"
          onClick={dismissUpdateBar}
        >
          ✕
        </button>
      )}
    </div>
  );
}
