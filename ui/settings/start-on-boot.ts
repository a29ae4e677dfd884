import type { Timers } from "../lib/periodic";
import { setStartOnBoot } from "../state/settings";

// Whether the program starts at sign-in is read from the system at most once per page load,
// and only after a settings panel has stayed open for a moment, so opening the panel never
// waits for the registry.
export const kStartOnBootQueryDelayMs = 2500;

export interface StartOnBootMemory {
  answer: boolean | null;
  asked: boolean;
}

export const startOnBootMemory: StartOnBootMemory = { answer: null, asked: false };

// Arms the deferred query for one open panel; the returned function disarms it (panel closed).
export function deferStartOnBootQuery(
  timers: Timers,
  query: () => Promise<boolean>,
  show: (on: boolean) => void,
  memory: StartOnBootMemory = startOnBootMemory,
): () => void {
  if (memory.answer !== null) {
    show(memory.answer);
    return () => {};
  }
  let closed = false;
  const timer = timers.setTimeout(() => {
    if (memory.asked || memory.answer !== null) return;
    memory.asked = true;
    query().then(
      (on) => {
        memory.answer = on;
        setStartOnBoot(on);
        if (!closed) show(on);
      },
      () => {},
    );
  }, kStartOnBootQueryDelayMs);
  return () => {
    closed = true;
    timers.clearTimeout(timer);
  };
}

// The toggle: shows the new value at once and reverts with a message when the change fails.
export async function toggleStartOnBoot(
  next: boolean,
  set: (on: boolean) => Promise<unknown>,
  show: (on: boolean, error: string) => void,
  memory: StartOnBootMemory = startOnBootMemory,
): Promise<void> {
  show(next, "");
  setStartOnBoot(next);
  try {
    await set(next);
    memory.answer = next;
  } catch (failure) {
    const text = failure instanceof Error ? failure.message : String(failure);
    setStartOnBoot(!next);
    show(!next, `Could not update startup setting: ${text}`);
  }
}
