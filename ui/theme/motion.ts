// While the page cannot be seen (the window hidden to the tray, minimised, covered by the
// system), its animations are paused where they stand: a paused animation draws nothing, where a
// running one repaints the page every frame, in software where there is no GPU. Only the drawing
// stops: the page's timers, polls and countdowns go on as before.
export const kPageHiddenAttribute = "data-page-hidden";

export function pauseMotionWhileHidden(doc: Document): () => void {
  const apply = () =>
    doc.documentElement.toggleAttribute(kPageHiddenAttribute, doc.visibilityState === "hidden");
  apply();
  doc.addEventListener("visibilitychange", apply);
  return () => doc.removeEventListener("visibilitychange", apply);
}
