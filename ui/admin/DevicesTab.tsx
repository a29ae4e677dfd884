import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { ActionLine } from "./ActionLine";
import type { CommandResult } from "../bridge";
import type { AdminCommands, AdminDevice } from "../bridge/admin-commands";
import { DeviceCard } from "./DeviceCard";
import { groupDevices, searchGroups, type DeviceGroup } from "./devices";
import { errorMessage, errorText, fromResult, type ActionMessage } from "./messages";

export interface DevicesTabProps {
  active: boolean;
  commands: AdminCommands;
  confirm(question: string): boolean;
  message: ActionMessage;
  setMessage(message: ActionMessage): void;
}

export function DevicesTab({ active, commands, confirm, message, setMessage }: DevicesTabProps) {
  const [devices, setDevices] = useState<AdminDevice[] | null>(null);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState("");
  const [labels, setLabels] = useState<Record<string, string>>({});
  const [reasons, setReasons] = useState<Record<string, string>>({});
  const [search, setSearch] = useState("");
  const [showOld, setShowOld] = useState(false);
  const [manualId, setManualId] = useState("");
  const [manualReason, setManualReason] = useState("");
  const [minVersion, setMinVersion] = useState("");
  const [minVersionLine, setMinVersionLine] = useState("");
  // The panel closing drops answers that arrive after it.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const reload = useCallback(async () => {
    setLoading(true);
    setLoadError("");
    try {
      const list = await commands.listDevices();
      if (!mounted.current) return;
      setDevices(list);
      // Every label field starts from the stored label again.
      setLabels(Object.fromEntries(list.map((d) => [d.device_id, d.admin_label])));
    } catch (error) {
      if (mounted.current) setLoadError(`Failed: ${errorText(error)}`);
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [commands]);

  useEffect(() => {
    if (active) void reload();
  }, [active, reload]);

  // Runs an action; its answer becomes the message, and `reloadWhen` says whether the list is
  // read again after it.
  const runAction = async (
    action: () => Promise<CommandResult>,
    reloadWhen: (result: CommandResult) => boolean,
  ): Promise<CommandResult | null> => {
    try {
      const result = await action();
      if (!mounted.current) return null;
      setMessage(fromResult(result));
      if (reloadWhen(result)) void reload();
      return result;
    } catch (error) {
      if (mounted.current) setMessage(errorMessage(error));
      return null;
    }
  };

  const toggleBan = (device: AdminDevice) =>
    void runAction(
      () => commands.banDevice(device.device_id, !device.banned, reasons[device.device_id] ?? ""),
      () => true,
    );
  const saveLabel = (device: AdminDevice) =>
    void runAction(
      () => commands.setDeviceLabel(device.device_id, labels[device.device_id] ?? ""),
      (r) => r.success,
    );
  const removeOld = (group: DeviceGroup) => {
    if (group.old.length === 0) return;
    const what = group.primary.device_name || group.primary.username || "this device";
    if (!confirm(`Remove ${group.old.length} old duplicate device ID(s) for ${what}?`)) return;
    void runAction(
      () => commands.cleanupOldDeviceRecords(group.old.map((d) => d.device_id)),
      (r) => r.success,
    );
  };
  const banManual = async () => {
    const id = manualId.trim();
    if (id === "") return setMessage({ text: "Enter a device ID first.", ok: false });
    const result = await runAction(
      () => commands.banDevice(id, true, manualReason.trim() || "Manual device ban"),
      (r) => r.success,
    );
    if (result?.success) {
      setManualId("");
      setManualReason("");
    }
  };
  const setMinimum = async (version: string, line?: string) => {
    try {
      const result = await commands.setMinVersion(version);
      if (mounted.current) setMinVersionLine(line ?? result.message);
    } catch (error) {
      if (mounted.current) setMinVersionLine(line ?? errorMessage(error).text);
    }
  };

  const groups = useMemo(() => groupDevices(devices ?? []), [devices]);
  const shown = useMemo(() => searchGroups(groups, search), [groups, search]);

  return (
    <div className="admin-devices">
      <section className="admin-box admin-force-update">
        <h3 className="admin-heading">⚠️ Force Update</h3>
        <p className="admin-help">
          Users below this version get 3 warnings then must update. Set to 0.0.0 to clear.
        </p>
        <div className="admin-inline">
          <input
            aria-label="Minimum version"
            placeholder="e.g. 1.0.19"
            value={minVersion}
            onChange={(e) => setMinVersion(e.target.value)}
          />
          <button
            type="button"
            className="btn btn-small"
            onClick={() => {
              const version = minVersion.trim();
              if (version) void setMinimum(version);
            }}
          >
            Set
          </button>
          <button
            type="button"
            className="btn btn-small admin-danger"
            onClick={() => void setMinimum("0.0.0", "Cleared.")}
          >
            Clear
          </button>
        </div>
        {minVersionLine && (
          <p className="admin-message admin-message-ok" data-testid="min-version-message">
            {minVersionLine}
          </p>
        )}
      </section>

      <div className="admin-devices-head">
        <h3 className="admin-heading">🚫 Device Bans</h3>
        <button type="button" className="btn btn-small" onClick={() => void reload()}>
          ↻ Refresh
        </button>
      </div>
      <div className="admin-inline">
        <input
          type="search"
          className="admin-grow"
          aria-label="Search devices"
          placeholder="Search device, label, email, UID, app version..."
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <label className="admin-check">
          <input type="checkbox" checked={showOld} onChange={(e) => setShowOld(e.target.checked)} />
          Show old IDs
        </label>
      </div>

      <section className="admin-box">
        <div className="admin-box-title">Ban a device before login</div>
        <p className="admin-help">
          Paste a device ID to block it now. If an account logs in later, it stays linked and
          banned.
        </p>
        <div className="admin-inline">
          <input
            className="admin-grow"
            aria-label="Device ID to ban"
            placeholder="Device ID, e.g. dev_..."
            value={manualId}
            onChange={(e) => setManualId(e.target.value)}
          />
          <input
            aria-label="Reason for the manual ban"
            placeholder="Reason (optional)"
            value={manualReason}
            onChange={(e) => setManualReason(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") void banManual();
            }}
          />
          <button
            type="button"
            className="btn btn-small admin-danger"
            onClick={() => void banManual()}
          >
            Ban device ID
          </button>
        </div>
      </section>

      <ActionLine message={message} testId="admin-message" />
      {loadError && <p className="admin-message admin-message-error">{loadError}</p>}

      {loading && devices === null ? (
        <p className="admin-empty">Loading...</p>
      ) : groups.length === 0 ? (
        <p className="admin-empty">{loading ? "Loading..." : "No devices registered yet."}</p>
      ) : shown.length === 0 ? (
        <p className="admin-empty">No devices match that search.</p>
      ) : (
        <div className="admin-device-groups">
          {shown.map((group) => (
            <div key={group.key} className="admin-device-group" data-testid="device-group">
              {[group.primary, ...(showOld ? group.old : [])].map((device, index) => (
                <div key={device.device_id} className="admin-device-slot">
                  {index === 1 && <OldIdsLine group={group} onRemove={() => removeOld(group)} />}
                  <DeviceCard
                    device={device}
                    old={device !== group.primary}
                    groupSize={1 + group.old.length}
                    label={labels[device.device_id] ?? device.admin_label}
                    reason={reasons[device.device_id] ?? ""}
                    onLabel={(label) => setLabels((l) => ({ ...l, [device.device_id]: label }))}
                    onReason={(reason) => setReasons((r) => ({ ...r, [device.device_id]: reason }))}
                    onSaveLabel={() => saveLabel(device)}
                    onToggleBan={() => toggleBan(device)}
                  />
                </div>
              ))}
              {!showOld && group.old.length > 0 && (
                <OldIdsLine group={group} onRemove={() => removeOld(group)} />
              )}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

function OldIdsLine({ group, onRemove }: { group: DeviceGroup; onRemove(): void }) {
  return (
    <div className="admin-device-dupes">
      <span>{group.old.length} old duplicate ID(s) for same user and PC</span>
      <button type="button" className="btn btn-small" onClick={onRemove}>
        Remove old IDs
      </button>
    </div>
  );
}
