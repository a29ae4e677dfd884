import type { AdminDevice } from "../bridge/admin-commands";

// Device times are seconds since the epoch, as a number or its digits; older records may hold a
// date text instead. Null when neither reads.
export function deviceTimeSeconds(value: string): number | null {
  const trimmed = value.trim();
  if (trimmed === "") return null;
  if (/^\d+(\.\d+)?$/.test(trimmed)) return Math.floor(Number(trimmed));
  const parsed = Date.parse(trimmed);
  return Number.isNaN(parsed) ? null : Math.floor(parsed / 1000);
}

export function formatDeviceTime(value: string, locale?: string): string {
  if (value.trim() === "") return "Unknown";
  const seconds = deviceTimeSeconds(value);
  if (seconds === null) return value;
  return new Date(seconds * 1000).toLocaleString(locale, {
    dateStyle: "medium",
    timeStyle: "short",
  });
}

const lastSeen = (device: AdminDevice) => deviceTimeSeconds(device.last_seen) ?? 0;

// Records of one account on one machine belong together, whatever device ID each was made under;
// without both an owner and a machine name a record can only be matched by its IDs.
export function deviceGroupKey(device: AdminDevice): string {
  const who = (device.uid.trim() || device.email.trim()).toLowerCase();
  const machine = device.device_name.trim().toLowerCase();
  if (who && machine) return `${who}:${machine}`;
  return device.legacy_device_id || device.device_id;
}

export interface DeviceGroup {
  key: string;
  primary: AdminDevice;
  // The group's other records, newest first.
  old: AdminDevice[];
}

// Groups ordered by their newest record, newest first; within a group the newest is primary.
export function groupDevices(devices: readonly AdminDevice[]): DeviceGroup[] {
  const sorted = [...devices].sort((a, b) => lastSeen(b) - lastSeen(a));
  const groups = new Map<string, AdminDevice[]>();
  for (const device of sorted) {
    const key = deviceGroupKey(device);
    const members = groups.get(key);
    if (members) members.push(device);
    else groups.set(key, [device]);
  }
  return [...groups.entries()].map(([key, [primary, ...old]]) => ({ key, primary: primary!, old }));
}

function matches(device: AdminDevice, needle: string): boolean {
  return [
    device.admin_label,
    device.device_name,
    device.username,
    device.email,
    device.uid,
    device.device_id,
    device.legacy_device_id,
    device.app_version,
    device.reason,
  ].some((field) => field.toLowerCase().includes(needle));
}

// A group is shown whole when any of its records matches the search.
export function searchGroups(groups: readonly DeviceGroup[], search: string): DeviceGroup[] {
  const needle = search.trim().toLowerCase();
  if (needle === "") return [...groups];
  return groups.filter((g) => [g.primary, ...g.old].some((d) => matches(d, needle)));
}
