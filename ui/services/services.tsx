import { createContext, useContext, type ReactNode } from "react";

import { commands, endEventReplay, listen, shell } from "../bridge";
import { createPageSmartBanSink } from "../companion/runtime";
import type { SmartBanSink } from "./smart-ban-events";
import { voiceLines, type VoicePlayer } from "../dashboard/picker/voice-lines";
import { browserTimers, type Timers } from "../lib/periodic";
import { playStatusSounds } from "../sounds";
import type { AutoStatus } from "../state/status";

// What the page's modules reach the outside through: the native side, the clocks and timers,
// the speakers and the smart-ban recorder. Boot receives one of these and hands it on; the
// components find the same one in context. Tests build a page with their own.
export interface Services {
  commands: typeof commands;
  shell: typeof shell;
  events: { listen: typeof listen; endReplay(): void };
  timers: Timers;
  now(): number; // monotonic, for call durations and poll spacing
  clock(): number; // wall clock, for log times and start times
  fetch: typeof fetch | undefined;
  // Plays what one `auto-status` event calls for; the sound-effects option is checked before.
  playStatusSounds(previousPhase: string, status: AutoStatus): void;
  voice: VoicePlayer;
  smartBan: SmartBanSink;
}

export function pageServices(overrides: Partial<Services> = {}): Services {
  return {
    commands,
    shell,
    events: { listen, endReplay: endEventReplay },
    timers: browserTimers,
    now: () => performance.now(),
    clock: () => Date.now(),
    fetch: undefined,
    playStatusSounds: (previousPhase, status) => void playStatusSounds(previousPhase, status, true),
    voice: voiceLines,
    // Sent with the account, the device ID and the plan, only while "Improve smart bans" is on.
    smartBan: createPageSmartBanSink(commands),
    ...overrides,
  };
}

const ServicesContext = createContext<Services | null>(null);

export function ServicesProvider({
  services,
  children,
}: {
  services: Services;
  children: ReactNode;
}) {
  return <ServicesContext.Provider value={services}>{children}</ServicesContext.Provider>;
}

// Outside a provider (a component rendered alone) the page's own services are used.
const kPageServices = pageServices();

export function useServices(): Services {
  return useContext(ServicesContext) ?? kPageServices;
}
