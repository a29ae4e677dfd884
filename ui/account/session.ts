import type { Timers } from "../lib/periodic";
import { playSound } from "../sounds";
import { storage } from "../storage/local";
import { appStore } from "../state/app";
import { overlayStore } from "../state/overlays";
import { isSignedIn, kGuestSession, sessionStore } from "../state/session";
import { statusStore } from "../state/status";
import { applyUserSettings, currentCloudSettings, resetToDefaultSettings } from "../settings";
import { accountCommands, type LoginResult } from "../bridge";

// The session's life: completing a sign-in, the remembered sign-in, the automatic sign-in at
// start, the periodic token refresh, the e-mail completion, the device check and sign-out.
//
// The refresh token is a long-lived secret, so it is kept in the system's credential store
// beside the remembered password, never in the web view's local storage.

export const kTokenRefreshMs = 50 * 60 * 1000;
export const kDeviceCheckMs = 30 * 1000;

export const kSignInNotSavedNotice = "Could not save your sign-in on this system.";

// Nothing could be remembered: Remember me is unticked (no saved e-mail), whatever part of the
// secrets did get stored is removed, and the player is told once the dialog has gone.
async function rememberingFailed(): Promise<void> {
  storage.savedEmail.clear();
  sessionStore.setState({ accountNotice: kSignInNotSavedNotice });
  await Promise.allSettled([
    accountCommands.setSecret("password", ""),
    accountCommands.setSecret("refresh_token", ""),
  ]);
}

// Remember me: the e-mail in local storage, the password and the refresh token in the
// credential store. Unticked: all three are forgotten. A store that is not there loses only
// the remembering, never the sign-in itself.
export async function rememberSignIn(
  remember: boolean,
  email: string,
  password: string,
  refreshToken: string,
): Promise<void> {
  if (remember) storage.savedEmail.set(email);
  else storage.savedEmail.clear();
  storage.refreshToken.clear();
  const stored = await Promise.allSettled([
    accountCommands.setSecret("password", remember ? password : ""),
    accountCommands.setSecret("refresh_token", remember ? refreshToken : ""),
  ]);
  if (remember && stored.some((s) => s.status === "rejected")) await rememberingFailed();
}

// A browser sign-in remembers only its refresh token; the e-mail and password stay as they are
// unless the store cannot keep it.
export async function rememberBrowserSignIn(refreshToken: string): Promise<void> {
  storage.refreshToken.clear();
  try {
    await accountCommands.setSecret("refresh_token", refreshToken);
  } catch {
    await rememberingFailed();
  }
}

// After the page's own create_user: that account's first sign-in keeps the guest's settings.
export function noteRegistered(email: string): void {
  sessionStore.setState({ registeredEmail: email.trim().toLowerCase() });
}

// Whether this sign-in is the first of an account made moments ago, used up once asked.
function takeNewAccount(email: string, result: LoginResult): boolean {
  const { registeredEmail } = sessionStore.getState();
  const registeredHere = registeredEmail !== "" && email.trim().toLowerCase() === registeredEmail;
  if (registeredHere) sessionStore.setState({ registeredEmail: "" });
  return result.created_record || registeredHere;
}

export async function storedRefreshToken(): Promise<string> {
  try {
    const stored = await accountCommands.getSecret("refresh_token");
    if (stored !== "") return stored;
  } catch {
    // No credential store: nothing is remembered.
  }
  // An older page kept the token in local storage: it moves into the credential store (or is
  // dropped when none is there), and the clear copy is removed either way.
  const legacy = storage.refreshToken.get();
  if (legacy) {
    storage.refreshToken.clear();
    try {
      await accountCommands.setSecret("refresh_token", legacy);
      return legacy;
    } catch {
      return "";
    }
  }
  return "";
}

async function forgetRefreshToken(): Promise<void> {
  storage.refreshToken.clear();
  try {
    await accountCommands.setSecret("refresh_token", "");
  } catch {
    /* nothing to remove without a store */
  }
}

// Steps after a successful sign-in: the session, the user's settings, and which screen follows.
// An existing account's record replaces what the page holds; a new account has nothing of the
// player's in its record yet, so it starts from what the guest set up (the draft plan, the lock
// delay, the theme...) and the record gets those at once, before any screen that could be left
// by closing the program.
export async function completeSignIn(email: string, result: LoginResult): Promise<void> {
  const isNew = takeNewAccount(email, result);
  sessionStore.setState({
    session: {
      email,
      isAdmin: result.is_admin,
      idToken: result.id_token,
      uid: result.uid,
      username: result.username,
      refreshToken: result.refresh_token,
      needsUsername: result.needs_username,
    },
  });
  if (isNew) {
    // Failures are dropped as the cloud save's are: it writes the same settings again once the
    // account reaches the application.
    void accountCommands
      .saveSettings(result.uid, result.id_token, currentCloudSettings())
      .catch(() => {});
  } else {
    applyUserSettings(result.settings);
  }
  overlayStore.getState().close("signIn");
  if (!result.is_admin) {
    // A failed check counts as verified: the account is not held back by a service hiccup.
    const needsVerification = await accountCommands
      .needsEmailVerification(result.uid, result.id_token)
      .catch(() => false);
    if (sessionStore.getState().session.uid !== result.uid) return; // signed out meanwhile
    if (needsVerification) {
      appStore.setState({ view: "verify_email" });
      return;
    }
  }
  appStore.setState({ view: result.needs_username ? "setup_username" : "app" });
}

// After the e-mail is verified: the username screen when the account has none yet.
export function verified(): void {
  appStore.setState({
    view: sessionStore.getState().session.needsUsername ? "setup_username" : "app",
  });
}

export function signOut(): void {
  sessionStore.setState({ session: kGuestSession });
  resetToDefaultSettings();
  void forgetRefreshToken();
  statusStore.setState({ running: false });
  const overlays = overlayStore.getState();
  overlays.close("debugLog");
  overlays.close("adminPanel");
  overlays.close("settings");
  appStore.setState({ view: "app" });
}

// With a remembered refresh token: a new session without a word; every failure leaves a guest.
export async function autoSignIn(isCancelled: () => boolean = () => false): Promise<void> {
  const token = await storedRefreshToken();
  if (token === "" || isCancelled()) return;
  try {
    const refreshed = await accountCommands.refreshToken(token);
    if (isCancelled()) return;
    if (!refreshed.success) {
      await forgetRefreshToken();
      return;
    }
    const result = await accountCommands.loginWithToken(
      refreshed.id_token,
      refreshed.refresh_token,
    );
    if (isCancelled() || !result.success || isSignedIn(sessionStore.getState().session)) return;
    await completeSignIn(storage.savedEmail.get() ?? "", {
      ...result,
      id_token: refreshed.id_token,
      refresh_token: refreshed.refresh_token,
    });
    try {
      await accountCommands.setSecret("refresh_token", refreshed.refresh_token);
    } catch {
      /* the next start signs in with the older token, or not at all */
    }
  } catch {
    // A service that cannot be reached now may answer at the next start.
  }
}

// One token refresh: new tokens on success (written to the store only when one is remembered),
// sign-out when the service refuses, nothing when the call itself fails.
export async function refreshSession(): Promise<void> {
  const before = sessionStore.getState().session;
  if (before.refreshToken === "") return;
  let answer;
  try {
    answer = await accountCommands.refreshToken(before.refreshToken);
  } catch {
    return;
  }
  const now = sessionStore.getState().session;
  if (now.uid !== before.uid) return;
  if (!answer.success) {
    signOut();
    return;
  }
  sessionStore.setState({
    session: { ...now, idToken: answer.id_token, refreshToken: answer.refresh_token },
  });
  try {
    if ((await accountCommands.getSecret("refresh_token")) !== "")
      await accountCommands.setSecret("refresh_token", answer.refresh_token);
  } catch {
    /* nothing remembered */
  }
}

// A session whose e-mail is not known (Google, or automatic sign-in without a saved address).
export async function completeEmail(): Promise<void> {
  const { idToken, email, uid } = sessionStore.getState().session;
  if (uid === "" || email.includes("@")) return;
  try {
    const found = await accountCommands.getAccountEmail(idToken);
    const now = sessionStore.getState().session;
    if (!found.includes("@") || now.uid !== uid) return;
    sessionStore.setState({ session: { ...now, email: found } });
    storage.savedEmail.set(found);
  } catch {
    /* asked again at the next sign-in */
  }
}

// One registration and ban check of this machine.
export async function checkDevice(): Promise<void> {
  const { deviceId } = appStore.getState().deviceBan;
  const { idToken, uid } = sessionStore.getState().session;
  if (deviceId === "" || idToken === "" || uid === "") return;
  try {
    await accountCommands.registerDevice(deviceId, idToken, uid, appStore.getState().appVersion);
    const ban = await accountCommands.checkDeviceBan(deviceId, idToken);
    if (sessionStore.getState().session.uid !== uid) return;
    appStore.setState((s) => ({
      deviceBan: { ...s.deviceBan, banned: ban.banned, message: ban.message },
    }));
  } catch {
    // Skipped this round; the next one tries again.
  }
}

export function playLoginSound(): void {
  playSound("login");
}

// The session's timers for the page's life: the device ID once, then the refresh every 50
// minutes and the device check every 30 s, each restarted when the values it uses change.
export function startSessionUpkeep(timers: Timers): () => void {
  let torndown = false;
  accountCommands.getDeviceId().then(
    (deviceId) => {
      if (!torndown && deviceId !== "")
        appStore.setState((s) => ({ deviceBan: { ...s.deviceBan, deviceId } }));
    },
    () => {},
  );

  let refreshTimer: unknown = null;
  let refreshFor = "";
  let deviceTimer: unknown = null;
  let deviceKey = "";
  let emailFor = "";

  const update = () => {
    if (torndown) return;
    const session = sessionStore.getState().session;
    const signedIn = isSignedIn(session);

    const wantRefresh = signedIn && session.refreshToken !== "" ? session.uid : "";
    if (wantRefresh !== refreshFor) {
      if (refreshTimer !== null) timers.clearInterval(refreshTimer);
      refreshTimer = null;
      refreshFor = wantRefresh;
      if (wantRefresh !== "")
        refreshTimer = timers.setInterval(() => void refreshSession(), kTokenRefreshMs);
    }

    const { deviceId } = appStore.getState().deviceBan;
    const key =
      signedIn && deviceId !== "" && session.idToken !== ""
        ? [
            deviceId,
            session.idToken,
            session.uid,
            session.username,
            appStore.getState().appVersion,
          ].join("\n")
        : "";
    if (key !== deviceKey) {
      if (deviceTimer !== null) timers.clearInterval(deviceTimer);
      deviceTimer = null;
      deviceKey = key;
      if (key !== "") {
        void checkDevice();
        deviceTimer = timers.setInterval(() => void checkDevice(), kDeviceCheckMs);
      }
    }
    // A ban belongs to the machine: signing out does not lift it, only a check that says so.

    const emailKey = signedIn && !session.email.includes("@") ? session.uid : "";
    if (emailKey !== emailFor) {
      emailFor = emailKey;
      if (emailKey !== "") void completeEmail();
    }
  };

  const stops = [sessionStore.subscribe(update), appStore.subscribe(update)];
  update();
  return () => {
    torndown = true;
    stops.forEach((stop) => stop());
    if (refreshTimer !== null) timers.clearInterval(refreshTimer);
    if (deviceTimer !== null) timers.clearInterval(deviceTimer);
  };
}
