// Sound effects: short synthesised tones on the page's audio output.
//
//   playSound(effect)            "lock" | "ban" | "match-found" | "accepted" | "login"; never throws
//   playStatusSounds(previousPhase, status, enabled)
//                                for each `auto-status` event: plays what the status calls for
//                                when sound effects are on; returns the effects it played
//   soundsForStatus(previousPhase, status)   the same rule, pure
import type { SoundEffect } from "./effects";
import { createSynth } from "./synth";
import { soundsForStatus, type StatusForSound } from "./triggers";

export type { SoundEffect } from "./effects";
export { soundsForStatus, type StatusForSound } from "./triggers";

const pageSynth = createSynth();

export function playSound(effect: SoundEffect): void {
  pageSynth.play(effect);
}

export function playStatusSounds(
  previousPhase: string,
  status: StatusForSound,
  enabled: boolean,
): SoundEffect[] {
  if (!enabled) return [];
  const effects = soundsForStatus(previousPhase, status);
  for (const effect of effects) playSound(effect);
  return effects;
}
