import { startAccount } from "../../account/runtime";
import { parseWindowResized } from "../../bridge";
import { catalogueStore, loadCatalogue } from "../../champions/catalogue";
import { startArtCache } from "../../champions/art-cache";
import { dodgeTimerStore } from "../../companion/dodge-timer";
import { startCompanion } from "../../companion/runtime";
import { startCommunity } from "../../community/runtime";
import { startDashboard } from "../../dashboard/runtime";
import { pageConfig } from "../../lib/page-config";
import { hydrateStores, startPersistence } from "./persist";
import { storage } from "../../storage/local";
import { appStore } from "../../state/app";
import { draftStore, queueAt } from "../../state/draft";
import { lcuStore } from "../../state/lcu";
import { setupStore } from "../../state/setup";
import { createLcuPollMemory, startLcuPoll, type LcuPollDeps } from "./lcu-poll";
import { createPageRiotAccountTracker, riotIdPrefill } from "./riot-account";
import type { Services } from "../../services/services";
import { pageServices } from "./page-services";
import { createUninstallCleanup } from "./uninstall-cleanup";
import { startUpdates } from "../../updates";

export const kSetupAutoOpenDelayMs = 120;

// Everything the page starts on first render. The stores are restored from local storage first
// and their persistence starts; then the version lookup, the catalogue load, the League client
// poll, the window state query, the dashboard's work and the subscriptions start together; the
// rest waits for bootReady and a closed setup. Returns the teardown; answers arriving after it
// are dropped.
export function boot(services: Services = pageServices()): () => void {
  const { commands, shell, timers, clock } = services;
  let torndown = false;
  const teardowns: (() => void)[] = [];

  hydrateStores();
  teardowns.push(startPersistence());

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

  teardowns.push(loadCatalogue(pageConfig().ddragonBaseUrl, services.fetch));
  teardowns.push(
    startArtCache({
      timers,
      prepare: (version, champions) => commands.prepareChampionArtCache(version, champions),
      fileUrl: (path) => shell.asset.fileUrl(path),
      listen: services.events.listen,
    }),
  );

  const account = createPageRiotAccountTracker(timers);
  teardowns.push(() => account.stop());
  teardowns.push(draftStore.subscribe(() => account.draftChanged()));

  const pollDeps: LcuPollDeps = {
    checkLcu: () => commands.checkLcu(),
    getRiotProfile: () => commands.getRiotProfile(),
    getChampionList: () => commands.getChampionList(),
    getRankedQueueStatus: () => commands.getRankedQueueStatus(),
    getDodgePenalty: () => commands.getDodgePenalty(),
    now: services.now,
    isSetupOpen: () => setupStore.getState().setupOpen,
    onCheck: (check) => lcuStore.getState().applyCheck(check),
    onProfile: (profile) => {
      lcuStore.getState().setRiotProfile(profile);
      const prefill = riotIdPrefill(profile, appStore.getState().riotName);
      if (prefill) appStore.getState().setRiotId(prefill);
      account.profileSeen(profile);
    },
    onChampionList: (names) => catalogueStore.getState().addClientNames(names),
    onRankedStatus: (status) => lcuStore.getState().setRankedStatus(status),
    onDodgePenalty: (penalty) => dodgeTimerStore.getState().receive(penalty, clock()),
  };
  const memory = createLcuPollMemory();
  let stopPoll = startLcuPoll(pollDeps, memory, timers);
  // Setup opening or closing restarts the poll, so setup is drawn before the slower reads and
  // the full cycle resumes promptly once it closes.
  teardowns.push(
    setupStore.subscribe((state, previous) => {
      if (state.setupOpen === previous.setupOpen) return;
      stopPoll();
      stopPoll = startLcuPoll(pollDeps, memory, timers);
    }),
  );
  teardowns.push(() => stopPoll());

  // First-run setup opens by itself shortly after boot, unless a Riot account is already known
  // (the account switch decides then).
  let setupTimer: unknown = null;
  const whenReady = () => {
    if (setupTimer !== null || !appStore.getState().bootReady) return;
    setupTimer = timers.setTimeout(() => {
      if (torndown || lcuStore.getState().riotProfile?.puuid) return;
      setupStore.getState().openByItself(queueAt(draftStore.getState().gameModeIdx).hasBans);
    }, kSetupAutoOpenDelayMs);
  };
  teardowns.push(appStore.subscribe(whenReady));
  whenReady();
  teardowns.push(() => {
    if (setupTimer !== null) timers.clearTimeout(setupTimer);
  });

  const cleanup = createUninstallCleanup(
    {
      isDone: (version) => storage.uninstallCleanupDone.get(version),
      markDone: (version) => storage.uninstallCleanupDone.set(version),
      cleanup: (version) => commands.cleanupDuplicateUninstallEntries(version),
    },
    timers,
  );
  const feedCleanup = () =>
    cleanup.update({
      bootReady: appStore.getState().bootReady,
      appVersion: appStore.getState().appVersion,
      setupOpen: setupStore.getState().setupOpen,
    });
  teardowns.push(appStore.subscribe(feedCleanup), setupStore.subscribe(feedCleanup));
  teardowns.push(() => cleanup.stop());

  teardowns.push(startDashboard(services));
  teardowns.push(startAccount(services));
  teardowns.push(startUpdates(services));
  teardowns.push(startCompanion(services));
  teardowns.push(startCommunity(services));
  teardowns.push(
    services.events.listen("window-resized", (payload) => {
      const resized = parseWindowResized(payload);
      if (resized) appStore.getState().setWindowMaximized(resized.maximized);
    }),
  );
  // Every boot subscription has heard what arrived before it; later listeners hear only news.
  services.events.endReplay();

  return () => {
    torndown = true;
    for (const teardown of teardowns.reverse()) teardown();
  };
}
