import type { TestTransport } from "../bridge/test-transport";
import { catalogueStore } from "../champions";
import { freshPage } from "../shell/test-support";
import type { KeyValueBackend } from "../storage/local";
import { automationStore, configureAutomation } from "./automation";
import { pickerStore } from "./picker/picker-store";
import { roleAutoPickStore } from "./role-auto-pick";
import { setSmartBanSink, type SmartBanEvent } from "./smart-ban-events";

export interface DashboardPage {
  native: TestTransport;
  stored: KeyValueBackend;
  sounds: { previousPhase: string; message: string; phase: string }[];
  smartBan: SmartBanEvent[];
}

// A fresh page plus the dashboard's own stores, a native side that accepts the automation
// commands, and recorders in place of the speakers and the smart-ban sink.
export function freshDashboard(): DashboardPage {
  const { native, stored } = freshPage();
  automationStore.setState(automationStore.getInitialState(), true);
  pickerStore.setState({
    search: "",
    classFilter: null,
    sortMode: "alpha",
    dragged: null,
    hovered: null,
    champOrder: [],
  });
  roleAutoPickStore.setState({ enabled: false, detectedRole: null });
  catalogueStore.setState(catalogueStore.getInitialState(), true);
  for (const name of [
    "start_automation",
    "stop_automation",
    "update_automation_champions",
    "set_auto_accept",
  ]) {
    native.handle("command", name, () => null);
  }
  const sounds: DashboardPage["sounds"] = [];
  configureAutomation({
    playStatusSounds: (previousPhase, status) => {
      sounds.push({ previousPhase, message: status.message, phase: status.phase });
    },
    wallClock: () => new Date(2026, 0, 2, 9, 5, 7).getTime(),
  });
  const smartBan: SmartBanEvent[] = [];
  setSmartBanSink((event) => smartBan.push(event));
  return { native, stored, sounds, smartBan };
}

// The arguments of every call of one command, in order.
export function callsOf(native: TestTransport, name: string): Record<string, unknown>[] {
  return native.requests.filter((r) => r.name === name).map((r) => r.args);
}
