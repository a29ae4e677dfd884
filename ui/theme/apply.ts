import { commonProperties, themeFor, type Theme } from "./themes";

export interface ThemeTarget {
  style: { setProperty(name: string, value: string): void };
  setAttribute(name: string, value: string): void;
}

export function applyTheme(root: ThemeTarget, key: string | null | undefined): Theme {
  const theme = themeFor(key);
  for (const [name, value] of Object.entries({ ...theme.properties, ...commonProperties })) {
    root.style.setProperty(name, value);
  }
  root.setAttribute("data-theme", theme.key);
  return theme;
}
