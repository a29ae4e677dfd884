import { useEffect, useRef } from "react";

import type { Timers } from "../lib/periodic";

// The watcher's pulse: full, fading to 0.35 and back over 2 s, drawn in four steps. A CSS
// animation, even one in steps(), has the web view redraw the window every frame for as long as
// it runs, in software where there is no GPU; here each step is one small repaint, and even that
// costs the web view a couple of milliseconds of CPU whatever its size, so a step lasts half a
// second. The dot never turns quite opaque: an element going from opaque to translucent gets a
// layer of its own and loses it on the way back, which made each step about twice as dear.
export const kPulseStepMs = 500;
export const kPulseOpacities = [0.99, 0.67, 0.35, 0.67] as const;

export function pulseOpacity(step: number): number {
  const n = kPulseOpacities.length;
  return kPulseOpacities[((step % n) + n) % n] as number;
}

// Steps the element's opacity while the page is visible; a hidden page draws nothing, so the
// pulse waits there and goes on from where it stood.
export function startPulse(element: HTMLElement, doc: Document, timers: Timers): () => void {
  let step = 0;
  let interval: unknown = null;
  const draw = () => {
    element.style.opacity = String(pulseOpacity(step));
  };
  const follow = () => {
    const visible = doc.visibilityState !== "hidden";
    if (visible && interval === null) {
      interval = timers.setInterval(() => {
        step += 1;
        draw();
      }, kPulseStepMs);
    } else if (!visible && interval !== null) {
      timers.clearInterval(interval);
      interval = null;
    }
  };
  draw();
  follow();
  doc.addEventListener("visibilitychange", follow);
  return () => {
    doc.removeEventListener("visibilitychange", follow);
    if (interval !== null) timers.clearInterval(interval);
  };
}

export function usePulse<T extends HTMLElement>(timers: Timers) {
  const ref = useRef<T>(null);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    return startPulse(element, document, timers);
  }, [timers]);
  return ref;
}
