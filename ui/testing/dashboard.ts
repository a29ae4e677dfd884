import type { TestTransport } from "../bridge/test-transport";
import { catalogueStore } from "../champions";
import type { Services } from "../services/services";
import { freshPage, testServices, type Recorders } from "./page";
import { startPersistence } from "../shell/app/persist";
import type { KeyValueBackend } from "../storage/local";
import { startDashboard } from "../dashboard/runtime";

export interface DashboardPage extends Recorders {
  native: TestTransport;
  stored: KeyValueBackend;
  services: Services;
}

// What the previous test's page left running.
let stopPrevious: (() => void) | null = null;

// A fresh page with the dashboard's page-lifetime work and the stores' persistence running as
// boot starts them, a native side that accepts the automation commands, and recorders in place
// of the speakers and the smart-ban sink.
export function freshDashboard(): DashboardPage {
  stopPrevious?.();
  const { native, stored } = freshPage();
  catalogueStore.setState(catalogueStore.getInitialState(), true);
  for (const name of [
    "start_automation",
    "stop_automation",
    "update_automation_champions",
    "set_auto_accept",
  ]) {
    native.handle("command", name, () => null);
  }
  const { services, recorded } = testServices();
  const stops = [startPersistence(), startDashboard(services)];
  services.events.endReplay();
  stopPrevious = () => stops.forEach((stop) => stop());
  return { native, stored, services, ...recorded };
}

// The arguments of every call of one command, in order.
export function callsOf(native: TestTransport, name: string): Record<string, unknown>[] {
  return native.requests.filter((r) => r.name === name).map((r) => r.args);
}
