import { commands } from "../bridge";
import { setAutomationOptions } from "./automation";

// The stand-alone ready-check accepter, for administrators. Switching it on goes through the
// warning overlay first; the switch in the page follows the player's choice even when the
// command fails, and the failure goes to the developer console only.

function send(enabled: boolean): void {
  commands.setAutoAccept(enabled).catch((error: unknown) => {
    console.error("set_auto_accept failed:", error);
  });
}

export function turnAutoAcceptOff(): void {
  setAutomationOptions({ autoAccept: false });
  send(false);
}

// "I Acknowledge" on the warning.
export function acknowledgeAutoAccept(): void {
  setAutomationOptions({ autoAccept: true });
  send(true);
}
