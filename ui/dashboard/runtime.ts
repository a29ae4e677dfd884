import type { Services } from "../services/services";
import { receiveStatus, startLiveChoiceUpdates } from "./automation";
import { startRoleDetection } from "./role-auto-pick";

// The dashboard's page-lifetime work: the status events (with their tones), the live choice
// updates during a run and role detection. Boot starts it, whichever screen is shown, and the
// returned teardown stops all three.
export function startDashboard(services: Services): () => void {
  const stops = [
    services.events.listen("auto-status", (payload) => receiveStatus(services, payload)),
    startLiveChoiceUpdates(services),
    startRoleDetection(services.timers, () => services.commands.debugChampSelect()),
  ];
  return () => stops.forEach((stop) => stop());
}
