import { joinUrl } from "../lib/page-config";
import { setBackground } from "../state/settings";
import type { BackgroundRecord } from "../storage/local";

// The window's background picture: a preset splash, a flat custom colour or a custom image,
// shown as a faint watermark behind everything.

export interface BackgroundPreset {
  key: string;
  name: string;
  // Data Dragon splash `<champion>_<skin>`, or null for no picture.
  splash: { champion: string; skin: number } | null;
  position: string;
}

export const kBackgroundPresets: readonly BackgroundPreset[] = [
  { key: "none", name: "None", splash: null, position: "center" },
  {
    key: "rift",
    name: "Summoner Rift",
    splash: { champion: "Irelia", skin: 0 },
    position: "center 28%",
  },
  {
    key: "freljord-mist",
    name: "Freljord Mist",
    splash: { champion: "Ashe", skin: 0 },
    position: "center 24%",
  },
  {
    key: "void-bloom",
    name: "Void Bloom",
    splash: { champion: "Kaisa", skin: 0 },
    position: "center 20%",
  },
  {
    key: "blood-moon-bg",
    name: "Blood Moon",
    splash: { champion: "Diana", skin: 11 },
    position: "center 20%",
  },
  {
    key: "arcane-city",
    name: "Arcane City",
    splash: { champion: "Caitlyn", skin: 0 },
    position: "center 18%",
  },
];

export const kCustomColor = "custom-color";
export const kCustomImage = "custom-image";

export interface BackgroundSettings {
  preset: string;
  opacity: string | number; // watermark strength, per cent
  blur: string | number; // px
  customColor: string;
  customImage: string;
}

export interface BackgroundStyle {
  image: string; // a CSS image value, "none" for no picture
  position: string;
  opacity: number; // 0..1
  blurPx: number;
}

export function splashUrl(ddragonBase: string, preset: BackgroundPreset): string | null {
  if (!preset.splash || ddragonBase === "") return null;
  return joinUrl(
    ddragonBase,
    `cdn/img/champion/splash/${preset.splash.champion}_${preset.splash.skin}.jpg`,
  );
}

function presetFor(key: string): BackgroundPreset {
  return (
    kBackgroundPresets.find((p) => p.key === key) ?? (kBackgroundPresets[0] as BackgroundPreset)
  );
}

function numberOr0(value: string | number): number {
  const n = typeof value === "number" ? value : Number(String(value).trim());
  return Number.isFinite(n) && String(value).trim() !== "" ? n : 0;
}

const clamp = (n: number, min: number, max: number) => Math.min(max, Math.max(min, n));

// A URL goes inside url("..."); double quotes are removed so the text cannot leave the string.
// Backslashes and line breaks are dropped for the same reason.
export function cssUrl(url: string): string {
  return `url("${url.replace(/["\\\n\r]/g, "")}")`;
}

export function backgroundStyle(
  settings: BackgroundSettings,
  ddragonBase: string,
): BackgroundStyle {
  const { preset, customColor, customImage } = settings;
  const custom = preset === kCustomColor || preset === kCustomImage;
  const image = customImage.trim().replace(/"/g, "");
  let css: string;
  if (preset === kCustomColor) {
    css = `linear-gradient(${customColor}, ${customColor})`;
  } else if (preset === kCustomImage && image !== "") {
    css = cssUrl(image);
  } else {
    const url = splashUrl(ddragonBase, presetFor(custom ? "none" : preset));
    css = url ? cssUrl(url) : "none";
  }
  const position = preset === kCustomImage ? "center" : presetFor(preset).position;
  const isNone = !custom && presetFor(preset).key === "none";
  const opacity = isNone ? 0 : clamp(numberOr0(settings.opacity), 0, 100) / 100;
  const blurPx = clamp(numberOr0(settings.blur), 0, 30);
  return { image: css, position, opacity, blurPx };
}

export interface StyleTarget {
  style: { setProperty(name: string, value: string): void };
}

// Puts the background on the root.
export function paintBackground(
  root: StyleTarget,
  settings: BackgroundSettings,
  ddragonBase: string,
): BackgroundStyle {
  const style = backgroundStyle(settings, ddragonBase);
  root.style.setProperty("--app-bg-image", style.image);
  root.style.setProperty("--app-bg-position", style.position);
  root.style.setProperty("--app-bg-opacity", String(style.opacity));
  root.style.setProperty("--app-bg-blur", `${style.blurPx}px`);
  return style;
}

// The five settings as they are kept: the strength and the blur as whole numbers in range.
export function backgroundRecord(settings: BackgroundSettings): BackgroundRecord {
  return {
    preset: settings.preset,
    opacity: Math.round(clamp(numberOr0(settings.opacity), 0, 55)),
    blur: Math.round(clamp(numberOr0(settings.blur), 0, 30)),
    customColor: settings.customColor,
    customImage: settings.customImage,
  };
}

// Puts the background on the root and makes it the page's, kept with all five settings.
export function applyBackground(
  root: StyleTarget,
  settings: BackgroundSettings,
  ddragonBase: string,
): BackgroundStyle {
  const style = paintBackground(root, settings, ddragonBase);
  setBackground(backgroundRecord(settings));
  return style;
}
