import { overlayZIndex } from "../kit/overlay-order";
import { useApp } from "../state/app";
import "./account.css";

// Covers the whole window while this machine is banned; it has no way out of its own.
export function DeviceBanScreen() {
  const ban = useApp((s) => s.deviceBan);
  if (!ban.banned) return null;
  return (
    <div
      className="acct-ban"
      role="alertdialog"
      aria-modal="true"
      aria-label="Access Denied"
      data-testid="device-ban-screen"
      style={{ zIndex: overlayZIndex("device-ban") }}
    >
      <div className="acct-ban-card">
        <div className="acct-ban-icon" aria-hidden="true">
          🚫
        </div>
        <h2 className="dialog-title">Access Denied</h2>
        <p className="dialog-text">{ban.message}</p>
        <p className="acct-ban-device">Device ID: {ban.deviceId}</p>
        <p className="acct-help">Contact support if you believe this is a mistake.</p>
      </div>
    </div>
  );
}
