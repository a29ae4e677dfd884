// Theme data: each theme is a key, a display name and the custom properties applied to the
// document root. The four pick/ban properties are the same in every theme.

export type ThemeKey = "dark-gold";

export interface Theme {
  key: ThemeKey;
  name: string;
  properties: Record<`--${string}`, string>;
}

export const commonProperties = {
  "--pick-bg": "rgba(29,158,117,0.12)",
  "--pick-border": "rgba(29,158,117,0.6)",
  "--ban-bg": "rgba(200,64,64,0.12)",
  "--ban-border": "rgba(200,64,64,0.6)",
} as const;

export const themes: readonly Theme[] = [
  {
    key: "dark-gold",
    name: "Dark Gold",
    properties: {
      "--gold": "#C89B3C",
      "--gold-light": "#F0E6C0",
      "--gold-dark": "#785A28",
      "--bg-darkest": "#010A13",
      "--bg-dark": "#0A1628",
      "--bg-mid": "#091428",
      "--bg-panel": "#0D1B2E",
      "--bg-sidebar": "#071525",
      "--bg-card": "#071021",
      "--surface-1": "#0B2031",
      "--surface-2": "#102B3F",
      "--surface-3": "#17384D",
      "--surface-raised": "rgba(14,38,56,0.88)",
      "--input-bg": "rgba(3,16,28,0.72)",
      "--hover-bg": "rgba(85,197,235,0.08)",
      "--border-soft": "rgba(95,142,170,0.20)",
      "--border-strong": "rgba(85,197,235,0.34)",
      "--border-gold": "rgba(200,155,60,0.35)",
      "--border-gold-bright": "rgba(200,155,60,0.7)",
      "--text-primary": "#F0E6C0",
      "--text-secondary": "#A7C1D1",
      "--text-muted": "#7892A3",
      "--text-on-accent": "#07111D",
      "--blue-accent": "#0BC4FF",
      "--red-accent": "#C84040",
      "--green-accent": "#1D9E75",
      "--accent": "#C89B3C",
      "--shadow-strong": "rgba(0,0,0,0.68)",
    },
  },
];

// An unknown key gives the first theme.
export function themeFor(key: string | null | undefined): Theme {
  return themes.find((t) => t.key === key) ?? (themes[0] as Theme);
}
