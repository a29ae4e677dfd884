import { commands, endEventReplay, listen, shell } from "../../bridge";
import { createPageSmartBanSink } from "../../companion/runtime";
import { voiceLines } from "../../dashboard/picker/voice-lines";
import { browserTimers } from "../../lib/periodic";
import type { Services } from "../../services/services";
import { playStatusSounds } from "../../sounds";

// The page's own services: the native side, the browser's clocks and timers, the speakers and
// the smart-ban recorder. Built once by App and handed to boot and the components.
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
