import { automationStore } from "../state/automation";
import type { Timers } from "../lib/periodic";
import { appStore } from "../state/app";
import { draftStore } from "../state/draft";
import { isSignedIn, sessionStore } from "../state/session";
import { preferencesStore } from "../state/settings";
import { currentCloudSettings } from "./user-settings";

export const kCloudSaveDelayMs = 800;

export interface CloudSaveDeps {
  timers: Timers;
  save(uid: string, idToken: string, settings: Record<string, unknown>): Promise<unknown>;
}

// What a save would carry, and for whom; a save is due when this text changes.
function snapshot(): {
  key: string;
  uid: string;
  idToken: string;
  settings: Record<string, unknown>;
} | null {
  const { session } = sessionStore.getState();
  if (!isSignedIn(session) || appStore.getState().view !== "app") return null;
  const settings = currentCloudSettings();
  return {
    key: JSON.stringify([session.uid, session.idToken, settings]),
    uid: session.uid,
    idToken: session.idToken,
    settings,
  };
}

// Writes the full settings object to the user record 800 ms after the last change, so a burst
// of edits is one call carrying the final state. Failures are dropped; the next change retries.
export function startCloudSave(deps: CloudSaveDeps): () => void {
  let timer: unknown = null;
  let lastKey = "";
  const changed = () => {
    const now = snapshot();
    const key = now?.key ?? "";
    if (key === lastKey) return;
    lastKey = key;
    if (timer !== null) deps.timers.clearTimeout(timer);
    timer = null;
    if (!now) return;
    timer = deps.timers.setTimeout(() => {
      timer = null;
      const due = snapshot();
      if (due) deps.save(due.uid, due.idToken, due.settings).catch(() => {});
    }, kCloudSaveDelayMs);
  };
  const stops = [
    draftStore.subscribe(changed),
    automationStore.subscribe(changed),
    preferencesStore.subscribe(changed),
    sessionStore.subscribe(changed),
    appStore.subscribe(changed),
  ];
  changed();
  return () => {
    stops.forEach((stop) => stop());
    if (timer !== null) deps.timers.clearTimeout(timer);
  };
}
