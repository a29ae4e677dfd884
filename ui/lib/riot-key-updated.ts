// The window-level notice that an administrator saved a new Riot key: the admin panel sends it,
// and whatever shows data fetched with the key listens, without either knowing the other.
const kRiotKeyUpdated = "riot-key-updated";

const pageWindow = (): Window | null => (typeof window !== "undefined" ? window : null);

export function announceRiotKeyUpdated(): void {
  pageWindow()?.dispatchEvent(new Event(kRiotKeyUpdated));
}

// Calls `listener` on each notice until the returned function is called.
export function onRiotKeyUpdated(listener: () => void): () => void {
  const target = pageWindow();
  target?.addEventListener(kRiotKeyUpdated, listener);
  return () => target?.removeEventListener(kRiotKeyUpdated, listener);
}
