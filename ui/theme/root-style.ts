import { kRootStyleKey, storage, type RootStyleRecord } from "../storage/local";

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

// Puts the stored theme and custom properties back on the root. It runs as the document's own
// script, before the bundle, so that the static frame is painted in the last run's colours: it is
// inlined as text, so it refers to nothing outside itself, and it skips whatever it does not
// recognise (a first run, a value from another version, a hand-edited one).
export function restoreRootStyle(
  root: HTMLElement,
  store: { getItem(key: string): string | null },
  key: string,
): void {
  let stored: unknown;
  try {
    stored = JSON.parse(store.getItem(key) ?? "null");
  } catch {
    return;
  }
  if (typeof stored !== "object" || stored === null) return;
  const { theme, properties } = stored as { theme?: unknown; properties?: unknown };
  if (typeof properties === "object" && properties !== null) {
    for (const [name, value] of Object.entries(properties)) {
      if (name.startsWith("--") && typeof value === "string") root.style.setProperty(name, value);
    }
  }
  if (typeof theme === "string" && theme !== "") root.setAttribute("data-theme", theme);
}

// The document's inline script. Reading storage throws where it is disabled; the document then
// keeps the style sheet's default theme.
export function rootStyleScript(): string {
  const key = JSON.stringify(kRootStyleKey);
  return `try{(${restoreRootStyle.toString()})(document.documentElement,localStorage,${key})}catch(e){}`;
}
