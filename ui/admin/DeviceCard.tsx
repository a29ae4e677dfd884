import type { AdminDevice } from "../bridge/admin-commands";
import { formatDeviceTime } from "./devices";

export interface DeviceCardProps {
  device: AdminDevice;
  old: boolean;
  // The number of records of its group, shown on a primary card when above one.
  groupSize: number;
  label: string;
  reason: string;
  onLabel(label: string): void;
  onReason(reason: string): void;
  onSaveLabel(): void;
  onToggleBan(): void;
}

export function DeviceCard(props: DeviceCardProps) {
  const { device, old, groupSize, label, reason } = props;
  const title = device.admin_label || device.device_name || "Unknown device";
  return (
    <article
      className={`admin-device ${old ? "admin-device-old" : ""} ${device.banned ? "admin-device-banned" : ""}`}
      aria-label={`Device ${device.device_id}`}
    >
      <header className="admin-device-head">
        <div>
          <div className="admin-device-title">
            {title}
            {old && <span className="admin-device-old-tag">OLD</span>}
          </div>
          {device.admin_label && device.device_name && (
            <div className="admin-device-sub">{device.device_name}</div>
          )}
          {!old && groupSize > 1 && (
            <div className="admin-device-sub">{groupSize} IDs on this PC</div>
          )}
        </div>
        <span className={`admin-device-status ${device.banned ? "is-banned" : "is-active"}`}>
          {device.banned ? "BANNED" : "ACTIVE"}
        </span>
      </header>
      <div className="admin-device-owner">
        <span>{device.username || "(no username yet)"}</span>
        <span className="admin-row-email">
          {device.email || "Email will appear after next login"}
        </span>
      </div>
      <dl className="admin-device-figures">
        <div>
          <dt>First seen</dt>
          <dd>{formatDeviceTime(device.created)}</dd>
        </div>
        <div>
          <dt>Last seen</dt>
          <dd>{formatDeviceTime(device.last_seen)}</dd>
        </div>
        <div>
          <dt>App version</dt>
          <dd>{device.app_version ? `v${device.app_version}` : "Unknown"}</dd>
        </div>
        <div>
          <dt>User UID</dt>
          <dd title={device.uid}>{device.uid || "Not linked yet"}</dd>
        </div>
      </dl>
      <div className="admin-device-edit">
        <input
          aria-label="Device label"
          placeholder="e.g. Main PC / Cafe seat 4"
          value={label}
          onChange={(e) => props.onLabel(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") props.onSaveLabel();
          }}
        />
        <button type="button" className="btn btn-small" onClick={props.onSaveLabel}>
          Save label
        </button>
      </div>
      <div className="admin-device-edit">
        <input
          aria-label="Ban reason"
          placeholder="Ban reason (optional)"
          value={reason}
          onChange={(e) => props.onReason(e.target.value)}
        />
        <button
          type="button"
          className={`btn btn-small ${device.banned ? "admin-safe" : "admin-danger"}`}
          onClick={props.onToggleBan}
        >
          {device.banned ? "Unban" : "Ban"}
        </button>
      </div>
      <div className="admin-device-id">Device ID: {device.device_id}</div>
    </article>
  );
}
