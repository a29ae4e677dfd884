import { iconKey } from "../../champions";
import { joinUrl, pageConfig } from "../../lib/page-config";
import type { VoiceKind, VoicePlayer } from "../../services/voice-player";

// A champion's voice line when it is chosen in the picker, from the community asset mirror (an
// address the shell configures). The champion voice file comes first; when it cannot be played,
// the older in-game dialog file is tried; a failure of that one is ignored.

export const kVoiceVolume = 0.7;

export function voiceLineUrls(base: string, champion: string, kind: VoiceKind): string[] {
  if (!base) return [];
  const key = iconKey(champion).toLowerCase();
  return [
    joinUrl(
      base,
      `latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-vo/${key}/${kind}.ogg`,
    ),
    joinUrl(base, `latest/game/assets/characters/${key}/dialog/${key}_${kind}.ogg`),
  ];
}

interface AudioLike {
  src: string;
  volume: number;
  currentTime: number;
  pause(): void;
  play(): Promise<void>;
}

// One audio element for every line: a line still playing is stopped and rewound before the next.
export function createVoicePlayer(
  base: () => string = () => pageConfig().assetMirrorBaseUrl,
  makeAudio: () => AudioLike = () => new Audio(),
): VoicePlayer {
  let audio: AudioLike | null = null;
  let generation = 0;
  return {
    play(champion, kind) {
      const urls = voiceLineUrls(base(), champion, kind);
      if (urls.length === 0) return;
      try {
        audio ??= makeAudio();
      } catch {
        return; // no audio output in this page
      }
      const player = audio;
      const mine = ++generation;
      player.pause();
      player.currentTime = 0;
      player.volume = kVoiceVolume;
      const attempt = (index: number) => {
        const url = urls[index];
        if (url === undefined || mine !== generation) return;
        player.src = url;
        player.play().catch(() => attempt(index + 1));
      };
      attempt(0);
    },
  };
}

export const voiceLines = createVoicePlayer();
