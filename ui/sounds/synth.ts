import { kSoundEffects, type SoundEffect, type Tone } from "./effects";

// The envelope's floor: an exponential ramp cannot reach 0.
const kSilentGain = 0.001;
const kAttackS = 0.01;
const kStopAfterS = 0.01;

// The part of the Web Audio interface the synthesiser uses (a fake in tests).
export type SoundContext = Pick<
  AudioContext,
  "state" | "currentTime" | "destination" | "resume" | "createOscillator" | "createGain"
>;

// One tone: an oscillator through a gain envelope (quick linear attack, exponential decay).
export function scheduleTone(context: SoundContext, tone: Tone): void {
  const t0 = context.currentTime + tone.offset;
  const oscillator = context.createOscillator();
  const gain = context.createGain();
  oscillator.type = tone.waveform;
  oscillator.frequency.value = tone.frequency;
  oscillator.connect(gain);
  gain.connect(context.destination);
  gain.gain.setValueAtTime(kSilentGain, t0);
  gain.gain.linearRampToValueAtTime(tone.gain, t0 + kAttackS);
  gain.gain.exponentialRampToValueAtTime(kSilentGain, t0 + tone.duration);
  oscillator.start(t0);
  oscillator.stop(t0 + tone.duration + kStopAfterS);
}

function reportFailure(error: unknown): void {
  console.error("Sound error:", error);
}

// Plays effects on one audio context, created on first use (browsers want a user gesture
// before audio, so not at load) and again after it was closed; a suspended one is resumed.
// Nothing here ever throws: a failure goes to the developer console.
export function createSynth(createContext: () => SoundContext = defaultContext) {
  let context: SoundContext | null = null;
  const ready = (): SoundContext => {
    if (!context || context.state === "closed") context = createContext();
    if (context.state === "suspended") context.resume().catch(reportFailure);
    return context;
  };
  return {
    play(effect: SoundEffect): void {
      try {
        const ctx = ready();
        for (const tone of kSoundEffects[effect]) scheduleTone(ctx, tone);
      } catch (error) {
        reportFailure(error);
      }
    },
  };
}

function defaultContext(): SoundContext {
  const Context =
    globalThis.AudioContext ??
    (globalThis as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Context) throw new Error("Web Audio is not available");
  return new Context();
}
