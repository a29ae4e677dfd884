import type { Services } from "../services/services";
import { startCloudSave } from "../settings";
import { accountCommands } from "../bridge";
import { autoSignIn, startSessionUpkeep } from "./session";

// The account's page-lifetime work, started by boot: the automatic sign-in, the session timers
// and the cloud save of the settings.
export function startAccount(services: Pick<Services, "timers" | "events">): () => void {
  let cancelled = false;
  // A browser sign-in's answer counts only while the sign-in dialog listens for it; one that
  // arrives with the dialog closed is dropped here rather than kept for the next opening.
  const stopDrop = services.events.listen("google-auth-result", () => {});
  void autoSignIn(() => cancelled);
  const stopUpkeep = startSessionUpkeep(services.timers);
  const stopSave = startCloudSave({ timers: services.timers, save: accountCommands.saveSettings });
  return () => {
    cancelled = true;
    stopDrop();
    stopUpkeep();
    stopSave();
  };
}
