import type { RiotProfile } from "../bridge";
import { useTransport } from "../bridge";
import { TestTransport } from "../bridge/test-transport";
import { createMemoryBackend, useStorageBackend, type KeyValueBackend } from "../storage/local";
import { appStore } from "../state/app";
import { draftStore } from "../state/draft";
import { lcuStore } from "../state/lcu";
import { overlayStore } from "../state/overlays";
import { sessionStore } from "../state/session";
import { setupStore } from "../state/setup";
import { statusStore } from "../state/status";

// A fresh page for each test: empty storage, initial stores and a native side that answers the
// window built-ins.
export function freshPage(): { native: TestTransport; stored: KeyValueBackend } {
  const stored = createMemoryBackend();
  useStorageBackend(stored);
  const stores = [appStore, draftStore, lcuStore, overlayStore, sessionStore, setupStore];
  for (const store of [...stores, statusStore]) {
    (store.setState as (s: unknown, replace: true) => void)(store.getInitialState(), true);
  }
  const native = new TestTransport();
  for (const op of [
    "window.minimize",
    "window.maximize",
    "window.unmaximize",
    "window.toggle_maximize",
    "window.close",
    "window.start_dragging",
  ]) {
    native.handle("shell", op, () => null);
  }
  native.handle("command", "hide_main_window", () => null);
  useTransport(native);
  return { native, stored };
}

export function riotProfile(overrides: Partial<RiotProfile> = {}): RiotProfile {
  return {
    puuid: "puuid-a",
    game_name: "Quill",
    tag_line: "EUW",
    display_name: "Quill",
    summoner_level: 212,
    profile_icon_id: 29,
    region: "euw1",
    solo: null,
    flex: null,
    recent_champions: [],
    recent_wins: 6,
    recent_losses: 4,
    ...overrides,
  };
}
