import { draftStore, queueAt } from "./draft";
import { lcuStore } from "./lcu";
import { setupStore } from "./setup";

// Setup's actions, shared by the setup card and the buttons elsewhere that open it.

export function openSetupForced(): void {
  setupStore.getState().open(true, queueAt(draftStore.getState().gameModeIdx).hasBans);
}

// Choosing a mode in setup: a queue without bans drops every ban so none is sent by mistake.
export function chooseSetupMode(index: number): void {
  const draft = draftStore.getState();
  draft.setGameModeIdx(index);
  const { hasBans } = queueAt(index);
  setupStore.getState().setBanStep(hasBans);
  if (!hasBans) {
    for (const slot of ["ban_champ", "ban_backup", "ban_third"] as const) draft.setChoice(slot, "");
  }
}

export function finishSetup(): void {
  const puuid = lcuStore.getState().riotProfile?.puuid || null;
  setupStore.getState().finish(puuid);
}
