// The short synthesised effects and their tones, exactly as they are voiced.

export type SoundEffect = "lock" | "ban" | "match-found" | "accepted" | "login";

export interface Tone {
  frequency: number; // Hz
  duration: number; // s
  gain: number; // peak
  waveform: OscillatorType;
  offset: number; // s after the effect starts
}

const tone = (
  frequency: number,
  duration: number,
  gain: number,
  waveform: OscillatorType,
  offset: number,
): Tone => ({ frequency, duration, gain, waveform, offset });

export const kSoundEffects: Readonly<Record<SoundEffect, readonly Tone[]>> = {
  lock: [
    tone(300, 0.08, 0.2, "square", 0),
    tone(500, 0.1, 0.18, "sine", 0.06),
    tone(700, 0.15, 0.15, "sine", 0.12),
  ],
  ban: [tone(180, 0.12, 0.25, "sawtooth", 0), tone(120, 0.2, 0.18, "square", 0.1)],
  "match-found": [
    tone(523, 0.12, 0.2, "sine", 0),
    tone(659, 0.12, 0.18, "sine", 0.1),
    tone(784, 0.12, 0.16, "sine", 0.2),
    tone(1047, 0.2, 0.15, "sine", 0.3),
  ],
  accepted: [tone(880, 0.08, 0.18, "sine", 0), tone(1100, 0.12, 0.15, "sine", 0.09)],
  login: [
    tone(523, 0.08, 0.15, "sine", 0),
    tone(784, 0.1, 0.12, "sine", 0.1),
    tone(1047, 0.15, 0.1, "sine", 0.2),
  ],
};
