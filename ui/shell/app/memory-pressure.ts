// When the system warns that memory is low, the program's module in the web process dispatches
// this event on the window and runs WebKit's collection as soon as the listeners return: what a
// listener lets go of must be gone by then (a React update through flushSync).
export const kMemoryPressureEvent = "brisvane-memory-pressure";

export function onMemoryPressure(listener: () => void): () => void {
  window.addEventListener(kMemoryPressureEvent, listener);
  return () => window.removeEventListener(kMemoryPressureEvent, listener);
}
