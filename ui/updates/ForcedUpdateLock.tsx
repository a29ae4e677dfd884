import { pageConfig } from "../lib/page-config";
import { Overlay } from "../kit/Overlay";
import { useServices } from "../services/services";
import { useApp } from "../state/app";
import { useSession } from "../state/session";
import { bypassForSignIn, remindLater, updateNow } from "./forced-update";
import { lockTexts } from "./minimum-version";
import { updaterBridge, type UpdaterBridge } from "../bridge";
import { CheckedNotInstalledNote } from "./UpdaterControls";

// The minimum-version lock. Administrators are never locked, whoever signed in meanwhile.
export function ForcedUpdateLock({
  updater = updaterBridge,
  installsUpdates = pageConfig().installsUpdates,
}: {
  updater?: UpdaterBridge;
  installsUpdates?: boolean;
}) {
  const { timers } = useServices();
  const { shown, minimumVersion, remindersUsed } = useApp((s) => s.forcedUpdate);
  const bootReady = useApp((s) => s.bootReady);
  const installing = useApp((s) => s.updater.installing);
  const checkedVersion = useApp((s) =>
    s.updater.checkedNotInstalled ? (s.updater.offer?.version ?? "") : "",
  );
  const isAdmin = useSession((s) => s.session.isAdmin);
  if (!shown || !bootReady || isAdmin || !minimumVersion) return null;
  const texts = lockTexts(minimumVersion, remindersUsed);
  return (
    <Overlay id="forced-update" label={texts.title}>
      <div className="forced-update">
        <div className="forced-update-badge" aria-hidden="true">
          ⬆
        </div>
        <h2 className="dialog-title">{texts.title}</h2>
        <p className="dialog-text">{texts.text}</p>
        <div className="forced-update-actions">
          {checkedVersion && <CheckedNotInstalledNote version={checkedVersion} />}
          <button
            type="button"
            className="btn btn-primary"
            disabled={installing}
            onClick={() => void updateNow({ updater, console, installsUpdates })}
          >
            {installing ? "⏳ Installing..." : `⬆ Update Now to v${minimumVersion}`}
          </button>
          {texts.remindLabel !== null && (
            <button
              type="button"
              className="btn btn-ghost"
              disabled={installing}
              onClick={() => remindLater(timers)}
            >
              {texts.remindLabel}
            </button>
          )}
          <button type="button" className="forced-update-bypass" onClick={bypassForSignIn}>
            Admin login to bypass
          </button>
        </div>
      </div>
    </Overlay>
  );
}
