import { commands, listen, parseWindowResized, shell } from "../bridge";
import type { Timers } from "../lib/periodic";
import { appStore } from "../state/app";
import { lcuStore } from "../state/lcu";
import { statusStore } from "../state/status";
import { startLcuPoll } from "./lcu-poll";

export interface BootOptions {
  timers?: Timers;
  now?: () => number; // monotonic, for call durations
  clock?: () => number; // wall clock, for log times
}

// Everything the page starts on first render. Nothing here waits for another step: the version
// lookup, the League client poll, the window state query and the subscriptions start together.
// Returns the teardown; answers arriving after it are dropped.
export function boot(options: BootOptions = {}): () => void {
  const now = options.now ?? (() => performance.now());
  const clock = options.clock ?? (() => Date.now());
  let torndown = false;

  shell.appVersion().then(
    (version) => {
      if (!torndown) appStore.getState().versionKnown(version);
    },
    () => {
      if (!torndown) appStore.getState().versionLookupFailed();
    },
  );

  shell.window.isMaximized().then(
    (maximized) => {
      if (!torndown) appStore.getState().setWindowMaximized(maximized);
    },
    () => {},
  );

  const stopPoll = startLcuPoll(
    {
      checkLcu: commands.checkLcu,
      now,
      onCheck: (check) => lcuStore.getState().applyCheck(check),
    },
    options.timers,
  );

  const unsubscribeStatus = listen("auto-status", (payload) =>
    statusStore.getState().receive(payload, clock()),
  );
  const unsubscribeResized = listen("window-resized", (payload) => {
    const resized = parseWindowResized(payload);
    if (resized) appStore.getState().setWindowMaximized(resized.maximized);
  });

  return () => {
    torndown = true;
    stopPoll();
    unsubscribeStatus();
    unsubscribeResized();
  };
}
