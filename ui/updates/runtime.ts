import { joinUrl, pageConfig, type PageConfig } from "../lib/page-config";
import { startPeriodic } from "../lib/periodic";
import { storage } from "../storage/local";
import { appStore } from "../state/app";
import { overlayStore } from "../state/overlays";
import { sessionStore } from "../state/session";
import { setupStore } from "../state/setup";
import type { Services } from "../services/services";
import { announcementFor } from "./announcement";
import { applyMinimumVersion } from "./forced-update";
import { getAppConfig, updaterBridge, type UpdaterBridge } from "../bridge";
import { releaseNotesDecision } from "./release-notes";
import { checkOrInstall, type UpdaterDeps } from "./updater";

export const kFirstUpdateCheckMs = 15_000;
export const kMinimumVersionPeriodMs = 10 * 60_000;
export const kAnnouncementFirstMs = 2_000;
export const kAnnouncementPeriodMs = 2 * 60_000;

export interface UpdatesOptions {
  updater?: UpdaterBridge;
  getAppConfig?: () => Promise<unknown>;
  config?: PageConfig;
  console?: Pick<Console, "error">;
}

export function updaterDeps(services: Services, options: UpdatesOptions = {}): UpdaterDeps {
  const config = options.config ?? pageConfig();
  return {
    updater: options.updater ?? updaterBridge,
    timers: services.timers,
    openDownloadPage: () => services.commands.openUrl(config.downloadPageUrl),
    console: options.console ?? console,
    installsUpdates: config.installsUpdates,
  };
}

export function announcementUrl(config: PageConfig): string | null {
  if (!config.docstoreBaseUrl || !config.projectId) return null;
  const path =
    `v1/projects/${encodeURIComponent(config.projectId)}` +
    "/databases/(default)/documents/config/announcement";
  return `${joinUrl(config.docstoreBaseUrl, path)}?key=${encodeURIComponent(config.webApiKey)}`;
}

// Closing the release notes, or deciding there are none for this version.
export function rememberVersionSeen(): void {
  const { appVersion } = appStore.getState();
  if (appVersion) storage.lastSeenAppVersion.set(appVersion);
  overlayStore.getState().close("releaseNotes");
}

export function dismissAnnouncement(): void {
  const { announcement } = appStore.getState();
  if (announcement.id) storage.announcementSeen.set(announcement.id);
  appStore.setState({ announcement: { ...announcement, shown: false } });
}

// The page-lifetime work of updates: the release-notes decision and the first update check once
// the version is known, the minimum-version check at once and every 10 minutes, and the
// announcement poll. Returns the teardown; answers arriving after it are dropped.
export function startUpdates(services: Services, options: UpdatesOptions = {}): () => void {
  const { timers } = services;
  const config = options.config ?? pageConfig();
  const deps = updaterDeps(services, { ...options, config });
  const readAppConfig = options.getAppConfig ?? getAppConfig;
  const fetcher = services.fetch ?? globalThis.fetch;
  let torndown = false;
  const teardowns: (() => void)[] = [];

  let versionHandled = false;
  let firstCheck: unknown = null;
  let firstCheckDone = false;
  const onChange = () => {
    const { appVersion, bootReady } = appStore.getState();
    if (!bootReady) return;
    if (!versionHandled) {
      versionHandled = true;
      if (appVersion) {
        const decision = releaseNotesDecision({
          version: appVersion,
          lastSeen: storage.lastSeenAppVersion.get(),
          anySetupCompleted: storage.setupComplete.anyCompleted(),
        });
        if (decision === "remember") storage.lastSeenAppVersion.set(appVersion);
        if (decision === "due") overlayStore.getState().open("releaseNotes");
        teardowns.push(
          startPeriodic(
            async (isCancelled) => {
              const answer = await readAppConfig().catch(() => null);
              if (!isCancelled()) applyMinimumVersion(answer);
            },
            { firstDelayMs: 0, periodMs: kMinimumVersionPeriodMs },
            timers,
          ),
        );
      }
    }
    // The first update check waits for first-run setup to be out of the way.
    if (firstCheck === null && !firstCheckDone && !setupStore.getState().setupOpen) {
      firstCheck = timers.setTimeout(() => {
        firstCheck = null;
        if (torndown || setupStore.getState().setupOpen) return;
        firstCheckDone = true;
        void checkOrInstall(deps);
      }, kFirstUpdateCheckMs);
    }
  };
  teardowns.push(appStore.subscribe(onChange), setupStore.subscribe(onChange));
  teardowns.push(() => {
    if (firstCheck !== null) timers.clearTimeout(firstCheck);
  });
  onChange();

  const url = announcementUrl(config);
  if (url && fetcher) {
    teardowns.push(
      startPeriodic(
        async (isCancelled) => {
          // The session as it is now, not as it was when the poll started.
          const { idToken, uid, isAdmin } = sessionStore.getState().session;
          const headers: Record<string, string> = idToken
            ? { Authorization: `Bearer ${idToken}` }
            : {};
          const response = await fetcher(url, { headers });
          if (!response.ok) return;
          const document: unknown = await response.json();
          if (isCancelled()) return;
          const found = announcementFor(document, { uid, isAdmin });
          if (found && !storage.announcementSeen.get(found.identity)) {
            appStore.setState({
              announcement: { text: found.message, id: found.identity, shown: true },
            });
          } else if (appStore.getState().announcement.shown) {
            appStore.setState({ announcement: { text: "", id: "", shown: false } });
          }
        },
        { firstDelayMs: kAnnouncementFirstMs, periodMs: kAnnouncementPeriodMs },
        timers,
      ),
    );
  }

  return () => {
    torndown = true;
    for (const teardown of teardowns.reverse()) teardown();
  };
}
