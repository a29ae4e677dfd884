import { createContext, useContext, type ReactNode } from "react";

import type { commands, listen, shell } from "../bridge";
import type { Timers } from "../lib/periodic";
import type { AutoStatus } from "../state/status";
import type { SmartBanSink } from "./smart-ban-events";
import type { VoicePlayer } from "./voice-player";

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

// A component reaches the outside only through the services it is given: rendered outside a
// provider it fails at once rather than reach the real native side.
export function useServices(): Services {
  const services = useContext(ServicesContext);
  if (!services) throw new Error("useServices is called outside a ServicesProvider");
  return services;
}
