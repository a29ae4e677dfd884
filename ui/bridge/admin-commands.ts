import { BridgeError } from "./client";
import { callNative } from "./core";
import { isRecord, textOrNumber as text, type CommandResult } from "./decode";

// The operator commands the panel calls, typed once. Every one carries the operator's ID token;
// the native side checks the operator's rights, the panel only shows the answers.

export interface AdminUser {
  uid: string;
  email: string;
  username: string;
  is_admin: boolean;
  is_banned: boolean;
}

export interface AdminDevice {
  device_id: string;
  legacy_device_id: string;
  device_name: string;
  admin_label: string;
  username: string;
  email: string;
  uid: string;
  app_version: string;
  banned: boolean;
  reason: string;
  created: string;
  last_seen: string;
}

function decodeResult(name: string, value: unknown): CommandResult {
  if (!isRecord(value) || typeof value["success"] !== "boolean")
    throw new BridgeError(`${name} answered no command result`);
  return { success: value["success"], message: text(value["message"]) };
}

function decodeList<T>(name: string, value: unknown, item: (v: Record<string, unknown>) => T): T[] {
  if (!Array.isArray(value)) throw new BridgeError(`${name} answered no list`);
  return value.filter(isRecord).map(item);
}

async function result(name: string, args: Record<string, unknown>): Promise<CommandResult> {
  return decodeResult(name, await callNative("command", name, args));
}

export function adminCommands(idToken: string) {
  return {
    listUsers: async (): Promise<AdminUser[]> =>
      decodeList("list_users", await callNative("command", "list_users", { idToken }), (u) => ({
        uid: text(u["uid"]),
        email: text(u["email"]),
        username: text(u["username"]),
        is_admin: u["is_admin"] === true,
        is_banned: u["is_banned"] === true,
      })),
    createUser: (email: string, password: string) =>
      result("create_user", { email, password, uid: "", idToken }),
    deleteUser: (uid: string) => result("delete_user", { uid, idToken }),
    banUser: (uid: string, banned: boolean) => result("ban_user", { uid, banned, idToken }),
    banUserDevices: (uid: string, banned: boolean, reason: string) =>
      result("ban_user_devices", { uid, banned, reason, idToken }),
    resetUserSettings: (uid: string) => result("reset_user_settings", { uid, idToken }),
    setAnnouncement: (message: string, audience: string, targetUids: string[]) =>
      result("set_announcement", { message, audience, targetUids, idToken }),
    saveRiotKey: (riotKey: string) => result("save_riot_key", { riotKey, idToken }),
    listDevices: async (): Promise<AdminDevice[]> =>
      decodeList("list_devices", await callNative("command", "list_devices", { idToken }), (d) => ({
        device_id: text(d["device_id"]),
        legacy_device_id: text(d["legacy_device_id"]),
        device_name: text(d["device_name"]),
        admin_label: text(d["admin_label"]),
        username: text(d["username"]),
        email: text(d["email"]),
        uid: text(d["uid"]),
        app_version: text(d["app_version"]),
        banned: d["banned"] === true,
        reason: text(d["reason"]),
        created: text(d["created"]),
        last_seen: text(d["last_seen"]),
      })),
    banDevice: (deviceId: string, banned: boolean, reason: string) =>
      result("ban_device", { deviceId, banned, reason, idToken }),
    setDeviceLabel: (deviceId: string, label: string) =>
      result("set_device_label", { deviceId, label, idToken }),
    cleanupOldDeviceRecords: (deviceIds: string[]) =>
      result("cleanup_old_device_records", { deviceIds, idToken }),
    setMinVersion: (version: string) => result("set_min_version", { version, idToken }),
  };
}

export type AdminCommands = ReturnType<typeof adminCommands>;
