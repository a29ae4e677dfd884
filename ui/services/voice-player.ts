// The speakers' port for champion voice lines: the picker asks for a line, the page's player
// (dashboard/picker/voice-lines.ts) finds and plays it, tests record the asks.

export type VoiceKind = "ban" | "firstpick";

export interface VoicePlayer {
  play(champion: string, kind: VoiceKind): void;
}
