import { resetAllData, restartApp } from "./data-actions";
import "./account.css";

// The account's part of the settings' Data section, under the version line.
export function DataActions() {
  return (
    <div className="acct-data-actions">
      <button type="button" className="btn" onClick={() => restartApp()}>
        Restart the app
      </button>
      <button type="button" className="btn acct-danger" onClick={() => void resetAllData()}>
        Reset All Data
      </button>
    </div>
  );
}
