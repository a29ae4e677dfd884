// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installTransport, type UpdateOffer, type UpdaterBridge } from "../bridge";
import { createDetachedTransport } from "../bridge/transport";
import type { PageConfig } from "../lib/page-config";
import { ServicesProvider } from "../services/services";
import { freshPage, testServices } from "../testing/page";
import { storage, type KeyValueBackend } from "../storage/local";
import { startPersistence } from "../shell/app/persist";
import { appStore } from "../state/app";
import { overlayStore } from "../state/overlays";
import { sessionStore, kGuestSession } from "../state/session";
import { setupStore } from "../state/setup";
import { kAnnouncementPeriodMs, kMinimumVersionPeriodMs, startUpdates } from "./runtime";
import { AnnouncementCard } from "./AnnouncementCard";
import { ForcedUpdateLock } from "./ForcedUpdateLock";
import { ReleaseNotesDialog } from "./ReleaseNotesDialog";

const config: PageConfig = {
  ddragonBaseUrl: "",
  assetMirrorBaseUrl: "",
  wikiBaseUrl: "",
  buildStatsBaseUrl: "",
  buildStatsName: "",
  patchNotesBaseUrl: "",
  downloadPageUrl: "http://127.0.0.1:9/download",
  docstoreBaseUrl: "http://127.0.0.1:9/",
  projectId: "demo-brisvane",
  webApiKey: "key&1",
  installsUpdates: true,
};

let stored: KeyValueBackend;
let stops: (() => void)[] = [];
let minimumVersion: string | null;
let announcement: Record<string, unknown>;
// The document store's answer status: 403 when its rules refuse the reader.
let announcementStatus: number;
let fetched: { url: string; auth: string | undefined }[];
let offers: (UpdateOffer | null)[];
let updaterCalls: string[];

const updater: UpdaterBridge = {
  check: async () => {
    updaterCalls.push("check");
    return offers.shift() ?? null;
  },
  downloadAndInstall: async (offer) => void updaterCalls.push(`install ${offer.version}`),
  restart: async () => void updaterCalls.push("restart"),
};

function announcementDoc(message: string, audience: string, id: string, targets: string[] = []) {
  announcement = {
    fields: {
      message: { stringValue: message },
      audience: { stringValue: audience },
      id: { stringValue: id },
      target_uids: { arrayValue: { values: targets.map((t) => ({ stringValue: t })) } },
    },
  };
}

function start(version: string, { installsUpdates = true } = {}) {
  const { services } = testServices({
    fetch: (async (url: string, init?: RequestInit) => {
      const headers = (init?.headers ?? {}) as Record<string, string>;
      fetched.push({ url, auth: headers["Authorization"] });
      const body =
        announcementStatus === 200
          ? announcement
          : { error: { code: announcementStatus, status: "PERMISSION_DENIED" } };
      return new Response(JSON.stringify(body), { status: announcementStatus });
    }) as typeof fetch,
  });
  stops.push(
    startUpdates(services, {
      config,
      updater,
      getAppConfig: async () =>
        minimumVersion === null
          ? null
          : { fields: { min_version: { stringValue: minimumVersion } } },
      console: { error: () => {} },
    }),
  );
  render(
    <ServicesProvider services={services}>
      <ReleaseNotesDialog />
      <ForcedUpdateLock updater={updater} installsUpdates={installsUpdates} />
      <AnnouncementCard />
    </ServicesProvider>,
  );
  act(() => appStore.getState().versionKnown(version));
}

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

beforeEach(() => {
  vi.useFakeTimers();
  ({ stored } = freshPage());
  stops = [startPersistence()];
  minimumVersion = null;
  announcement = {};
  announcementStatus = 200;
  fetched = [];
  offers = [];
  updaterCalls = [];
});
afterEach(() => {
  cleanup();
  stops.forEach((stop) => stop());
  vi.useRealTimers();
});
afterAll(() => installTransport(createDetachedTransport()));

describe("release notes after an upgrade", () => {
  it("show once setup is closed, and closing stores the version", async () => {
    stored.setItem("last_seen_app_version", "1.0.55");
    stored.setItem("setup_complete_puuid-a", "true");
    setupStore.setState({ setupOpen: true });
    start("1.0.57");
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();

    act(() => setupStore.setState({ setupOpen: false }));
    expect(screen.getByRole("dialog", { name: "What is new in Brisvane 1.0.57" })).toBeTruthy();
    expect(screen.getByText("Update installed")).toBeTruthy();
    expect(screen.getByText("04")).toBeTruthy();
    expect(screen.getByText("What is new appears correctly")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Close update notes" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(stored.getItem("last_seen_app_version")).toBe("1.0.57");
  });

  it("remember a first start's version at once without notes", async () => {
    start("1.0.70");
    await settle();
    expect(stored.getItem("last_seen_app_version")).toBe("1.0.70");
    expect(overlayStore.getState().releaseNotes).toBe(false);
  });
});

describe("minimum-version lock", () => {
  it("counts reminders down, survives in storage and locks for good after three", async () => {
    minimumVersion = "1.0.60";
    start("1.0.52");
    await settle();
    expect(screen.getByText("Critical Update Available")).toBeTruthy();
    expect(
      screen.getByText(
        "A critical update is available (v1.0.60). You have 3 reminders left before the app locks.",
      ),
    ).toBeTruthy();

    for (const left of [3, 2, 1]) {
      fireEvent.click(
        screen.getByRole("button", {
          name: `Remind me in 30 min (${left} reminder${left === 1 ? "" : "s"} left)`,
        }),
      );
      expect(screen.queryByRole("dialog")).toBeNull();
      expect(stored.getItem("update_warnings")).toBe(String(4 - left));
      await act(() => vi.advanceTimersByTimeAsync(30 * 60_000));
    }
    expect(screen.getByText("Update Required to Continue")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Remind me/ })).toBeNull();

    // "Update Now" without an offer steps aside until the next check.
    fireEvent.click(screen.getByRole("button", { name: "⬆ Update Now to v1.0.60" }));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(kMinimumVersionPeriodMs));
    expect(screen.getByText("Update Required to Continue")).toBeTruthy();
  });

  it("installs an offer from Update Now and restarts", async () => {
    minimumVersion = "1.0.60";
    offers = [{ version: "1.0.61", notes: "" }];
    start("1.0.52");
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "⬆ Update Now to v1.0.60" }));
    await settle();
    expect(updaterCalls).toEqual(["check", "install 1.0.61", "restart"]);
  });

  it("in a build that never installs, says the update was checked and stays", async () => {
    minimumVersion = "1.0.60";
    offers = [{ version: "1.0.61", notes: "" }];
    start("1.0.52", { installsUpdates: false });
    await settle();
    const update = screen.getByRole("button", { name: "⬆ Update Now to v1.0.60" });
    fireEvent.click(update);
    await settle();
    expect(updaterCalls).toEqual(["check", "install 1.0.61"]);
    expect(screen.getByRole("note").textContent).toBe(
      "v1.0.61 was downloaded and checked. This build installs updates only in the desktop program.",
    );
    expect(screen.getByText("Critical Update Available")).toBeTruthy();
    expect((update as HTMLButtonElement).disabled).toBe(false);
    expect(update.textContent).toBe("⬆ Update Now to v1.0.60");
  });

  it("never locks an administrator", async () => {
    minimumVersion = "1.0.60";
    sessionStore.setState({ session: { ...kGuestSession, uid: "op", isAdmin: true } });
    start("1.0.52");
    await settle();
    expect(appStore.getState().forcedUpdate.minimumVersion).toBe("1.0.60");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    ["0.0.0", "2", true],
    [null, "2", true],
    ["1.0.50", null, false],
  ])("with minimum %s keeps the reminders: %s", async (minimum, warnings, shownBefore) => {
    stored.setItem("update_warnings", "2");
    appStore.setState((s) => ({
      forcedUpdate: { ...s.forcedUpdate, remindersUsed: 2, shown: true, minimumVersion: "1.0.60" },
    }));
    minimumVersion = minimum;
    start("1.0.52");
    await settle();
    expect(stored.getItem("update_warnings")).toBe(warnings);
    expect(appStore.getState().forcedUpdate.shown).toBe(shownBefore);
  });

  it("bypass for an administrator opens sign-in", async () => {
    minimumVersion = "1.0.60";
    start("1.0.52");
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Admin login to bypass" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(overlayStore.getState().signIn).toBe(true);
  });
});

describe("announcement poll", () => {
  it("shows a targeted announcement to its user, as text, and remembers the dismissal", async () => {
    announcementDoc("<b>Maintenance</b> tonight\nBack at 2", "users", "100-users", ["u-1"]);
    sessionStore.setState({ session: { ...kGuestSession, uid: "u-1", idToken: "tok-1" } });
    start("1.0.70");
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(fetched).toEqual([
      {
        url: "http://127.0.0.1:9/v1/projects/demo-brisvane/databases/(default)/documents/config/announcement?key=key%261",
        auth: "Bearer tok-1",
      },
    ]);
    const text = screen.getByText(/Maintenance/);
    expect(text.textContent).toBe("<b>Maintenance</b> tonight\nBack at 2");
    expect(text.querySelector("b")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect(stored.getItem("announcement_seen_100-users")).toBe("true");
    await act(() => vi.advanceTimersByTimeAsync(kAnnouncementPeriodMs));
    expect(fetched).toHaveLength(2);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("waits while the sign-in dialog is open and shows once it closes", async () => {
    announcementDoc("Servers restart at 2", "all", "7-all");
    act(() => overlayStore.getState().open("signIn"));
    start("1.0.70");
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(appStore.getState().announcement.shown).toBe(true);
    expect(screen.queryByText("Servers restart at 2")).toBeNull();
    act(() => overlayStore.getState().close("signIn"));
    expect(screen.getByText("Servers restart at 2")).toBeTruthy();
    expect(stored.getItem("announcement_seen_7-all")).toBeNull();
  });

  it("does not show a targeted announcement to a guest, and reads without a token", async () => {
    announcementDoc("For testers", "users", "100-users", ["u-1"]);
    start("1.0.70");
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(fetched[0]?.auth).toBeUndefined();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("treats a refused read like none: what is shown stays, and nothing is logged", async () => {
    const logged = ["error", "warn", "log", "info"].map((level) =>
      vi.spyOn(console, level as "error" | "warn" | "log" | "info").mockImplementation(() => {}),
    );
    announcementStatus = 403;
    announcementDoc("Operators only", "admin", "1-admin");
    start("1.0.70");
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(fetched).toHaveLength(1);
    expect(screen.queryByRole("dialog")).toBeNull();

    announcementStatus = 200;
    announcementDoc("For everyone", "all", "2-all");
    await act(() => vi.advanceTimersByTimeAsync(kAnnouncementPeriodMs));
    expect(screen.getByText("For everyone")).toBeTruthy();
    announcementStatus = 403;
    announcementDoc("For testers", "users", "3-users", ["u-1"]);
    await act(() => vi.advanceTimersByTimeAsync(kAnnouncementPeriodMs));
    expect(fetched).toHaveLength(3);
    expect(screen.getByText("For everyone")).toBeTruthy();
    expect(appStore.getState().announcement).toEqual({
      text: "For everyone",
      id: "2-all",
      shown: true,
    });
    for (const spy of logged) expect(spy).not.toHaveBeenCalled();
    logged.forEach((spy) => spy.mockRestore());
  });

  it("without an id shows again when the text changes and is dismissed under its text", async () => {
    announcementDoc("First", "all", "");
    storage.announcementSeen.set("First");
    start("1.0.70");
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(screen.queryByRole("dialog")).toBeNull();
    announcementDoc("Second", "all", "");
    await act(() => vi.advanceTimersByTimeAsync(kAnnouncementPeriodMs));
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect(stored.getItem("announcement_seen_Second")).toBe("true");
  });
});
