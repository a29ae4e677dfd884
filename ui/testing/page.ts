import type { RiotProfile } from "../bridge";
import { commands, endEventReplay, listen, shell, installTransport } from "../bridge";
import { TestTransport } from "../bridge/test-transport";
import { analysisStore } from "../companion/analysis";
import { championInfoStore } from "../companion/champion-info";
import { dodgeTimerStore } from "../companion/dodge-timer";
import { leaderboardStore } from "../community/leaderboard";
import { automationStore } from "../state/automation";
import { pickerStore } from "../dashboard/picker/picker-store";
import { roleAutoPickStore } from "../dashboard/role-auto-pick";
import type { SmartBanEvent } from "../services/smart-ban-events";
import { browserTimers } from "../lib/periodic";
import { preferencesStore } from "../state/settings";
import { createMemoryBackend, installStorageBackend, type KeyValueBackend } from "../storage/local";
import { appStore } from "../state/app";
import { draftStore } from "../state/draft";
import { lcuStore } from "../state/lcu";
import { overlayStore } from "../state/overlays";
import { sessionStore } from "../state/session";
import { setupStore } from "../state/setup";
import { statusStore } from "../state/status";
import type { Services } from "../services/services";

const kStores = [
  appStore,
  draftStore,
  lcuStore,
  overlayStore,
  sessionStore,
  setupStore,
  statusStore,
  automationStore,
  pickerStore,
  roleAutoPickStore,
  preferencesStore,
  analysisStore,
  championInfoStore,
  dodgeTimerStore,
  leaderboardStore,
];

// A fresh page for each test: empty storage, every store at its defaults and a native side that
// answers the window built-ins.
export function freshPage(): { native: TestTransport; stored: KeyValueBackend } {
  const stored = createMemoryBackend();
  installStorageBackend(stored);
  for (const store of kStores) {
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
  installTransport(native);
  return { native, stored };
}

export interface Recorders {
  sounds: { previousPhase: string; message: string; phase: string }[];
  voices: [string, string][];
  smartBan: SmartBanEvent[];
}

// The page's services over the test transport, with the fake timers Vitest installs, fixed
// clocks and recorders in place of the speakers and the smart-ban sink.
export function testServices(overrides: Partial<Services> = {}): {
  services: Services;
  recorded: Recorders;
} {
  const recorded: Recorders = { sounds: [], voices: [], smartBan: [] };
  const services: Services = {
    commands,
    shell,
    events: { listen, endReplay: endEventReplay },
    timers: browserTimers,
    now: () => 0,
    clock: () => new Date(2026, 0, 2, 9, 5, 7).getTime(),
    fetch: undefined,
    playStatusSounds: (previousPhase, status) =>
      void recorded.sounds.push({ previousPhase, message: status.message, phase: status.phase }),
    voice: { play: (champion, kind) => void recorded.voices.push([champion, kind]) },
    smartBan: (event) => void recorded.smartBan.push(event),
    ...overrides,
  };
  return { services, recorded };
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
