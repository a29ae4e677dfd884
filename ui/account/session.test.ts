// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { TestTransport } from "../bridge/test-transport";
import { freshPage } from "../testing/page";
import { storage } from "../storage/local";
import { appStore } from "../state/app";
import { overlayStore } from "../state/overlays";
import { kGuestSession, sessionStore } from "../state/session";
import type { LoginResult } from "../bridge";
import { automationStore } from "../state/automation";
import { preferencesStore } from "../state/settings";
import { draftStore } from "../state/draft";
import {
  autoSignIn,
  completeSignIn,
  kDeviceCheckMs,
  kSignInNotSavedNotice,
  noteRegistered,
  refreshSession,
  rememberBrowserSignIn,
  rememberSignIn,
  startSessionUpkeep,
} from "./session";

const login = (over: Partial<LoginResult> = {}): LoginResult => ({
  success: true,
  message: "Signed in.",
  is_admin: false,
  is_banned: false,
  needs_username: false,
  id_token: "id-1",
  refresh_token: "rt-1",
  uid: "u1",
  username: "zephyrix",
  settings: null,
  created_record: false,
  ...over,
});

// A credential store in memory, as the native commands keep it.
function credentialStore(native: TestTransport) {
  const secrets = new Map<string, string>();
  native.handle("command", "get_saved_secret", (a) => secrets.get(String(a["name"])) ?? "");
  native.handle("command", "set_saved_secret", (a) => {
    if (a["value"] === "") secrets.delete(String(a["name"]));
    else secrets.set(String(a["name"]), String(a["value"]));
    return null;
  });
  return secrets;
}

let native: TestTransport;
let secrets: Map<string, string>;
beforeEach(() => {
  ({ native } = freshPage());
  secrets = credentialStore(native);
});

const calls = (name: string) => native.requests.filter((r) => r.name === name).map((r) => r.args);

describe("remember me", () => {
  it("keeps the e-mail locally and both secrets in the credential store, never the token in local storage", async () => {
    await rememberSignIn(true, "a@b.co", "hunter22", "rt-1");
    expect(storage.savedEmail.get()).toBe("a@b.co");
    expect(storage.refreshToken.get()).toBeNull();
    expect(Object.fromEntries(secrets)).toEqual({ password: "hunter22", refresh_token: "rt-1" });
  });

  it("unticked forgets a previously saved e-mail, password and refresh token", async () => {
    await rememberSignIn(true, "a@b.co", "hunter22", "rt-1");
    storage.refreshToken.set("left-by-an-older-page");
    await rememberSignIn(false, "a@b.co", "hunter22", "rt-2");
    expect(storage.savedEmail.get()).toBeNull();
    expect(storage.refreshToken.get()).toBeNull();
    expect(secrets.size).toBe(0);
  });

  it.each([
    ["no credential store answers", () => true],
    // The password went in, the token did not: half a remembered sign-in is none.
    ["the store refuses the token", (a: Record<string, unknown>) => a["name"] === "refresh_token"],
  ])("says so and unticks Remember me when %s", async (_name, refuses) => {
    native.handle("command", "set_saved_secret", (a) => {
      if (a["value"] !== "" && refuses(a))
        throw new Error("The system credential store is not available.");
      if (a["value"] === "") secrets.delete(String(a["name"]));
      else secrets.set(String(a["name"]), String(a["value"]));
      return null;
    });
    await expect(rememberSignIn(true, "a@b.co", "pw", "rt")).resolves.toBeUndefined();
    expect(storage.savedEmail.get()).toBeNull();
    expect(secrets.size).toBe(0);
    expect(sessionStore.getState().accountNotice).toBe(kSignInNotSavedNotice);
  });

  it.each([
    ["an unticked sign-in", () => rememberSignIn(false, "a@b.co", "pw", "rt")],
    ["a browser sign-in that keeps its token", () => rememberBrowserSignIn("rt")],
  ])("stays quiet for %s", async (_name, remember) => {
    storage.savedEmail.set("a@b.co");
    await remember();
    expect(sessionStore.getState().accountNotice).toBe("");
  });

  it("tells a browser sign-in that no store kept its token", async () => {
    storage.savedEmail.set("a@b.co");
    native.handle("command", "set_saved_secret", () => {
      throw new Error("The system credential store is not available.");
    });
    await rememberBrowserSignIn("rt");
    expect(storage.savedEmail.get()).toBeNull();
    expect(sessionStore.getState().accountNotice).toBe(kSignInNotSavedNotice);
  });
});

describe("completing a sign-in", () => {
  it.each([
    ["an unverified account", login(), true, "verify_email"],
    [
      "a verified account without a username",
      login({ needs_username: true }),
      false,
      "setup_username",
    ],
    ["a verified account", login(), false, "app"],
    [
      "an administrator, never asked",
      login({ is_admin: true, needs_username: true }),
      true,
      "setup_username",
    ],
  ])("%s goes to %s", async (_name, result, unverified, view) => {
    native.handle("command", "needs_email_verification", () => unverified);
    overlayStore.getState().open("signIn");
    await completeSignIn("a@b.co", result);
    expect(appStore.getState().view).toBe(view);
    expect(overlayStore.getState().signIn).toBe(false);
    expect(sessionStore.getState().session).toMatchObject({
      email: "a@b.co",
      uid: "u1",
      idToken: "id-1",
      refreshToken: "rt-1",
      isAdmin: result.is_admin,
    });
    expect(calls("needs_email_verification")).toHaveLength(result.is_admin ? 0 : 1);
  });

  describe("over what a guest set up", () => {
    const record = {
      auto_lock_delay: 0,
      theme: "dark-gold",
      profiles_json: "",
      pick_champ: "",
      ban_champ: "",
    };
    beforeEach(() => {
      native.handle("command", "needs_email_verification", () => false);
      native.handle("command", "save_settings", () => ({ success: true, message: "" }));
      draftStore.getState().update((d) => ({
        profiles: d.profiles.map((p) => ({ ...p, pick_champ: "Ahri", ban_champ: "Zed" })),
      }));
      automationStore.setState((s) => ({ options: { ...s.options, autoLockDelay: 7 } }));
      preferencesStore.setState({ themeKey: "blood-moon" });
    });

    const guestPlan = () => ({
      pick: draftStore.getState().profiles[0]?.pick_champ,
      delay: automationStore.getState().options.autoLockDelay,
      theme: preferencesStore.getState().themeKey,
    });

    it.each([
      ["a record this sign-in wrote", "", login({ created_record: true, settings: record })],
      ["the account this page registered", "New@Example.com ", login({ settings: record })],
    ])("keeps them for %s and saves them to it", async (_name, registered, result) => {
      if (registered !== "") noteRegistered(registered);
      await completeSignIn("new@example.com", result);
      expect(guestPlan()).toEqual({ pick: "Ahri", delay: 7, theme: "blood-moon" });
      const saved = calls("save_settings");
      expect(saved).toHaveLength(1);
      expect(saved[0]).toMatchObject({
        uid: "u1",
        idToken: "id-1",
        settings: { pick_champ: "Ahri", ban_champ: "Zed", auto_lock_delay: 7, theme: "blood-moon" },
      });
    });

    it.each([
      ["an existing account", ""],
      ["another account than the one registered", "other@example.com"],
    ])("gives way to the record of %s", async (_name, registered) => {
      if (registered !== "") noteRegistered(registered);
      await completeSignIn(
        "new@example.com",
        login({ settings: { ...record, theme: "freljord" } }),
      );
      expect(guestPlan()).toEqual({ pick: "", delay: 0, theme: "freljord" });
      expect(calls("save_settings")).toEqual([]);
    });

    it("counts only the first sign-in of the account registered here as new", async () => {
      noteRegistered("new@example.com");
      await completeSignIn("new@example.com", login({ settings: record }));
      await completeSignIn("new@example.com", login({ settings: record }));
      expect(guestPlan()).toEqual({ pick: "", delay: 0, theme: "dark-gold" });
      expect(calls("save_settings")).toHaveLength(1);
    });
  });

  it("counts a failed verification check as verified", async () => {
    native.handle("command", "needs_email_verification", () => {
      throw new Error("offline");
    });
    await completeSignIn("a@b.co", login());
    expect(appStore.getState().view).toBe("app");
  });
});

describe("automatic sign-in", () => {
  it("signs in with the refreshed tokens and the saved e-mail, and remembers the new token", async () => {
    secrets.set("refresh_token", "rt-old");
    storage.savedEmail.set("a@b.co");
    native.handle("command", "refresh_token", () => ({
      success: true,
      id_token: "id-new",
      refresh_token: "rt-new",
      message: "",
    }));
    native.handle("command", "login_with_token", (a) =>
      login({ id_token: String(a["idToken"]), refresh_token: String(a["refreshToken"]) }),
    );
    native.handle("command", "needs_email_verification", () => false);
    await autoSignIn();
    expect(calls("refresh_token")).toEqual([{ refreshToken: "rt-old" }]);
    expect(calls("login_with_token")).toEqual([{ idToken: "id-new", refreshToken: "rt-new" }]);
    expect(sessionStore.getState().session).toMatchObject({
      email: "a@b.co",
      idToken: "id-new",
      refreshToken: "rt-new",
    });
    expect(secrets.get("refresh_token")).toBe("rt-new");
  });

  it("drops a token the service rejects and stays a guest without a word", async () => {
    secrets.set("refresh_token", "rt-revoked");
    native.handle("command", "refresh_token", () => ({ success: false, message: "TOKEN_EXPIRED" }));
    await autoSignIn();
    expect(secrets.has("refresh_token")).toBe(false);
    expect(sessionStore.getState().session).toEqual(kGuestSession);
    expect(calls("login_with_token")).toEqual([]);
  });

  it("keeps the token when the service cannot be reached", async () => {
    secrets.set("refresh_token", "rt-1");
    native.handle("command", "refresh_token", () => {
      throw new Error("timed out");
    });
    await autoSignIn();
    expect(secrets.get("refresh_token")).toBe("rt-1");
    expect(sessionStore.getState().session).toEqual(kGuestSession);
  });

  it("moves a token an older page left in local storage into the credential store", async () => {
    storage.refreshToken.set("rt-legacy");
    native.handle("command", "refresh_token", () => ({ success: false, message: "" }));
    await autoSignIn();
    expect(calls("refresh_token")).toEqual([{ refreshToken: "rt-legacy" }]);
    expect(storage.refreshToken.get()).toBeNull();
  });

  it("does nothing without a remembered token", async () => {
    await autoSignIn();
    expect(calls("refresh_token")).toEqual([]);
  });
});

describe("the token refresh", () => {
  const signedIn = () =>
    sessionStore.setState({
      session: {
        ...kGuestSession,
        uid: "u1",
        idToken: "id-1",
        refreshToken: "rt-1",
        email: "a@b.co",
      },
    });

  it.each([
    ["a remembered token is overwritten", true],
    ["an unremembered one is not written", false],
  ])("takes the new tokens: %s", async (_name, remembered) => {
    signedIn();
    if (remembered) secrets.set("refresh_token", "rt-1");
    native.handle("command", "refresh_token", () => ({
      success: true,
      id_token: "id-2",
      refresh_token: "rt-2",
      message: "",
    }));
    await refreshSession();
    expect(sessionStore.getState().session).toMatchObject({
      idToken: "id-2",
      refreshToken: "rt-2",
    });
    expect(secrets.get("refresh_token")).toBe(remembered ? "rt-2" : undefined);
  });

  it("signs out when the service refuses, removing the remembered token", async () => {
    signedIn();
    secrets.set("refresh_token", "rt-1");
    secrets.set("password", "pw");
    storage.savedEmail.set("a@b.co");
    overlayStore.getState().open("settings");
    native.handle("command", "refresh_token", () => ({ success: false, message: "TOKEN_EXPIRED" }));
    await refreshSession();
    await vi.waitFor(() => expect(secrets.has("refresh_token")).toBe(false));
    expect(sessionStore.getState().session).toEqual(kGuestSession);
    expect(overlayStore.getState().settings).toBe(false);
    // The saved e-mail and password stay for the next sign-in.
    expect(secrets.get("password")).toBe("pw");
    expect(storage.savedEmail.get()).toBe("a@b.co");
  });

  it("ignores a failed call", async () => {
    signedIn();
    native.handle("command", "refresh_token", () => {
      throw new Error("offline");
    });
    await refreshSession();
    expect(sessionStore.getState().session.uid).toBe("u1");
  });
});

describe("the session timers", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("checks the device at once and every 30 s while signed in, shows and lifts a ban, and never checks a guest", async () => {
    let banned = false;
    native.handle("command", "get_device_id", () => "dev_0123456789abcdef0123456789abcdef");
    native.handle("command", "register_device", () => ({ success: true, message: "" }));
    native.handle("command", "check_device_ban", () => ({
      banned,
      message: banned ? "This device is banned." : "",
    }));
    native.handle("command", "get_account_email", () => "");
    const stop = startSessionUpkeep(globalThis as never);
    await vi.advanceTimersByTimeAsync(kDeviceCheckMs * 2);
    expect(calls("register_device")).toEqual([]);

    sessionStore.setState({
      session: { ...kGuestSession, uid: "u1", idToken: "id-1", email: "a@b.co" },
    });
    appStore.setState({ appVersion: "1.4.0" });
    await vi.advanceTimersByTimeAsync(0);
    expect(calls("register_device").at(-1)).toEqual({
      deviceId: "dev_0123456789abcdef0123456789abcdef",
      idToken: "id-1",
      uid: "u1",
      appVersion: "1.4.0",
    });
    banned = true;
    await vi.advanceTimersByTimeAsync(kDeviceCheckMs);
    expect(appStore.getState().deviceBan).toEqual({
      banned: true,
      message: "This device is banned.",
      deviceId: "dev_0123456789abcdef0123456789abcdef",
    });
    banned = false;
    await vi.advanceTimersByTimeAsync(kDeviceCheckMs);
    expect(appStore.getState().deviceBan.banned).toBe(false);
    stop();
  });

  it("skips the ban check when registration fails", async () => {
    native.handle("command", "get_device_id", () => "dev_1");
    native.handle("command", "register_device", () => {
      throw new Error("offline");
    });
    native.handle("command", "check_device_ban", () => ({ banned: true, message: "x" }));
    const stop = startSessionUpkeep(globalThis as never);
    sessionStore.setState({
      session: { ...kGuestSession, uid: "u1", idToken: "id-1", email: "a@b.co" },
    });
    await vi.advanceTimersByTimeAsync(kDeviceCheckMs);
    expect(calls("check_device_ban")).toEqual([]);
    expect(appStore.getState().deviceBan.banned).toBe(false);
    stop();
  });

  it("fills in an unknown e-mail from the account", async () => {
    native.handle("command", "get_device_id", () => "");
    native.handle("command", "get_account_email", () => "g@mail.test");
    const stop = startSessionUpkeep(globalThis as never);
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1", idToken: "id-1" } });
    await vi.advanceTimersByTimeAsync(0);
    expect(sessionStore.getState().session.email).toBe("g@mail.test");
    expect(storage.savedEmail.get()).toBe("g@mail.test");
    stop();
  });
});

describe("a device ban", () => {
  it("outlasts a sign-out", async () => {
    native.handle("command", "get_device_id", () => "");
    const stop = startSessionUpkeep(globalThis as never);
    appStore.setState((s) => ({ deviceBan: { ...s.deviceBan, banned: true, message: "Banned." } }));
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1", idToken: "id-1" } });
    sessionStore.setState({ session: kGuestSession });
    expect(appStore.getState().deviceBan.banned).toBe(true);
    stop();
  });
});
