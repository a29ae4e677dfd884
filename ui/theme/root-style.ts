import { kRootStyleKey, storage, type RootStyleRecord } from "../storage/local";
import { commonProperties, themeFor } from "./themes";

// The root's theme and custom properties (theme, background, interface font), as the next start's
// first frame needs them.
export function rootStyleOf(root: HTMLElement): RootStyleRecord {
  const properties: Record<string, string> = {};
  for (const name of Array.from(root.style)) {
    if (name.startsWith("--")) properties[name] = root.style.getPropertyValue(name);
  }
  return { theme: root.getAttribute("data-theme") ?? "", properties };
}

// Keeps the root's theme and custom properties in storage from now on, whichever screen changes
// them. Returns the stop.
export function keepRootStyle(root: HTMLElement): () => void {
  const save = () => storage.rootStyle.set(rootStyleOf(root));
  save();
  const observer = new MutationObserver(save);
  observer.observe(root, { attributes: true, attributeFilter: ["style", "data-theme"] });
  return () => observer.disconnect();
}

// Puts the stored theme and custom properties back on the root, over the default theme's (which
// is all a first run has). It runs as the document's own script, before the bundle, so that the
// static frame is painted in the last run's colours: it is inlined as text, so it refers to
// nothing outside itself, and it skips whatever it does not recognise (a value from another
// version, a hand-edited one).
export function restoreRootStyle(
  root: HTMLElement,
  read: (key: string) => string | null,
  key: string,
  fallback: RootStyleRecord,
): void {
  const apply = (style: unknown) => {
    if (typeof style !== "object" || style === null) return;
    const { theme, properties } = style as { theme?: unknown; properties?: unknown };
    if (typeof properties === "object" && properties !== null) {
      for (const [name, value] of Object.entries(properties)) {
        if (name.startsWith("--") && typeof value === "string") root.style.setProperty(name, value);
      }
    }
    if (typeof theme === "string" && theme !== "") root.setAttribute("data-theme", theme);
  };
  apply(fallback);
  try {
    apply(JSON.parse(read(key) ?? "null"));
  } catch {
    // Text that is not JSON, or storage that is disabled: the default theme stays.
  }
}

// The document's inline script.
export function rootStyleScript(): string {
  const theme = themeFor(null);
  const fallback = JSON.stringify({
    theme: theme.key,
    properties: { ...theme.properties, ...commonProperties },
  });
  const read = "function(key){return localStorage.getItem(key)}";
  const args = `document.documentElement,${read},${JSON.stringify(kRootStyleKey)},${fallback}`;
  return `(${restoreRootStyle.toString()})(${args})`;
}
