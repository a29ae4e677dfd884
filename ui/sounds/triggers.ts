import type { SoundEffect } from "./effects";

export interface StatusForSound {
  message: string;
  phase: string;
}

// The effects one `auto-status` event plays, in order; `previousPhase` is the phase of the status
// shown before it. Entering the ready check and getting connected play once per entry, not per
// repeated status. The engine reports the pick lock on its own line after "Locking in …", so the
// lock sound follows that result line.
export function soundsForStatus(previousPhase: string, status: StatusForSound): SoundEffect[] {
  const effects: SoundEffect[] = [];
  if (status.phase === "readycheck" && previousPhase !== "readycheck") effects.push("match-found");
  if (status.message.includes("Pick lock result: true")) effects.push("lock");
  if (status.message.includes("Ban lock result: true")) effects.push("ban");
  if (status.phase === "connected" && previousPhase !== "connected") effects.push("accepted");
  return effects;
}
