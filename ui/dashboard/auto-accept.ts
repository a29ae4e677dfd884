import type { Services } from "../services/services";
import { setAutomationOptions } from "../state/automation";

// The stand-alone ready-check accepter, for administrators. Switching it on goes through the
// warning overlay first; the switch in the page follows the player's choice even when the
// command fails, and the failure goes to the developer console only.

type AcceptServices = Pick<Services, "commands">;

function send(services: AcceptServices, enabled: boolean): void {
  services.commands.setAutoAccept(enabled).catch((error: unknown) => {
    console.error("set_auto_accept failed:", error);
  });
}

export function turnAutoAcceptOff(services: AcceptServices): void {
  setAutomationOptions({ autoAccept: false });
  send(services, false);
}

// "I Acknowledge" on the warning.
export function acknowledgeAutoAccept(services: AcceptServices): void {
  setAutomationOptions({ autoAccept: true });
  send(services, true);
}
