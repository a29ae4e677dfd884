import { callNative } from "./core";
import { isRecord, record, resultHead, text, type CommandResult } from "./decode";

// The account, device, credential-store and settings commands, with their answers read
// defensively: a missing or mistyped member reads as empty or false, never as a crash.

export interface LoginResult extends CommandResult {
  is_admin: boolean;
  is_banned: boolean;
  needs_username: boolean;
  id_token: string;
  refresh_token: string;
  uid: string;
  username: string;
  settings: Record<string, unknown> | null;
  // The account had no record and this sign-in wrote its first one: nothing of the player's is
  // in it yet.
  created_record: boolean;
}

export interface RefreshResult extends CommandResult {
  id_token: string;
  refresh_token: string;
}

export interface VerificationResult extends CommandResult {
  verified: boolean;
  email?: string;
}

export interface DeviceBanResult {
  banned: boolean;
  message: string;
}

export type SecretName = "password" | "refresh_token";

export function decodeLoginResult(value: unknown): LoginResult {
  const m = record(value);
  const settings = m["settings"];
  return {
    ...resultHead(value),
    is_admin: m["is_admin"] === true,
    is_banned: m["is_banned"] === true,
    needs_username: m["needs_username"] === true,
    id_token: text(m["id_token"]),
    refresh_token: text(m["refresh_token"]),
    uid: text(m["uid"]),
    username: text(m["username"]),
    settings: isRecord(settings) ? settings : null,
    created_record: m["created_record"] === true,
  };
}

function decodeVerification(value: unknown): VerificationResult {
  const m = record(value);
  const out: VerificationResult = { ...resultHead(value), verified: m["verified"] === true };
  if (typeof m["email"] === "string" && m["email"] !== "") out.email = m["email"];
  return out;
}

const call = (name: string, args: Record<string, unknown> = {}) =>
  callNative("command", name, args);

export const accountCommands = {
  login: async (email: string, password: string) =>
    decodeLoginResult(await call("login", { email, password })),
  loginWithToken: async (idToken: string, refreshToken: string) =>
    decodeLoginResult(await call("login_with_token", { idToken, refreshToken })),
  startGoogleSignin: async () => {
    await call("start_google_signin");
  },
  createUser: async (email: string, password: string) =>
    resultHead(await call("create_user", { email, password, idToken: "", uid: "" })),
  sendPasswordReset: async (email: string) =>
    resultHead(await call("send_password_reset", { email })),
  refreshToken: async (refreshToken: string): Promise<RefreshResult> => {
    const value = await call("refresh_token", { refreshToken });
    const m = record(value);
    return {
      ...resultHead(value),
      id_token: text(m["id_token"]),
      refresh_token: text(m["refresh_token"]),
    };
  },
  needsEmailVerification: async (uid: string, idToken: string) =>
    (await call("needs_email_verification", { uid, idToken })) === true,
  requestEmailVerification: async (idToken: string) =>
    decodeVerification(await call("request_email_verification", { idToken })),
  confirmEmailVerification: async (idToken: string, code: string) =>
    decodeVerification(await call("confirm_email_verification", { idToken, code })),
  setUsername: async (uid: string, idToken: string, username: string) =>
    resultHead(await call("set_username", { uid, idToken, username })),
  getAccountEmail: async (idToken: string) => text(await call("get_account_email", { idToken })),
  getDeviceId: async () => text(await call("get_device_id")),
  registerDevice: async (deviceId: string, idToken: string, uid: string, appVersion: string) =>
    resultHead(await call("register_device", { deviceId, idToken, uid, appVersion })),
  checkDeviceBan: async (deviceId: string, idToken: string): Promise<DeviceBanResult> => {
    const m = record(await call("check_device_ban", { deviceId, idToken }));
    return { banned: m["banned"] === true, message: text(m["message"]) };
  },
  saveSettings: async (uid: string, idToken: string, settings: Record<string, unknown>) =>
    resultHead(await call("save_settings", { uid, idToken, settings })),
  // The system credential store; "" when nothing is stored. Storing "" removes the secret.
  getSecret: async (name: SecretName) => text(await call("get_saved_secret", { name })),
  setSecret: async (name: SecretName, value: string) => {
    await call("set_saved_secret", { name, value });
  },
};

export type AccountCommands = typeof accountCommands;
