// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { render } from "../../testing/render";
import { installTransport } from "../../bridge";
import type { TestTransport } from "../../bridge/test-transport";
import { createDetachedTransport } from "../../bridge/transport";
import type { KeyValueBackend } from "../../storage/local";
import { appStore } from "../../state/app";
import { lcuStore } from "../../state/lcu";
import { sessionStore, kGuestSession } from "../../state/session";
import { setupStore } from "../../state/setup";
import { App } from "../app/App";
import { freshPage, riotProfile } from "../../testing/page";
import { preloadViews } from "../app/views";
import { TitleBar } from "./TitleBar";

// The frame's later screens load on first showing; loaded up front, they render at once.
beforeAll(() => preloadViews());

let native: TestTransport;
let stored: KeyValueBackend;

beforeEach(() => {
  ({ native, stored } = freshPage());
});
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

const button = (name: string) => screen.getByRole("button", { name });
const flush = () => act(async () => {});

// The title bar over a window that maximises and restores as asked and reports its state.
function renderOverAWindow() {
  let maximized = false;
  native
    .handle("shell", "window.maximize", () => void (maximized = true))
    .handle("shell", "window.unmaximize", () => void (maximized = false))
    .handle("shell", "window.is_maximized", () => maximized);
  render(<TitleBar />);
}

describe("title bar", () => {
  it("shows the connection state, then the Riot profile once it is read", () => {
    render(<TitleBar />);
    const status = screen.getByRole("status");
    // Neutral until the first poll has answered, never "not found" for the start-up moment.
    expect([status.textContent, status.getAttribute("data-state")]).toEqual([
      "Connecting…",
      "connecting",
    ]);
    act(() => lcuStore.getState().applyCheck({ connected: false, latencyMs: null }));
    expect([status.textContent, status.getAttribute("data-state")]).toEqual([
      "Client not found",
      "missing",
    ]);

    act(() => lcuStore.getState().applyCheck({ connected: true, latencyMs: 12 }));
    expect(screen.getByRole("status").textContent).toBe("Loading Riot profile");

    act(() => lcuStore.getState().setRiotProfile(riotProfile({ display_name: "Quill" })));
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByTitle("Riot profile").textContent).toContain("Lv 212");
  });

  it("labels the maximise button by the window state, read back after each call", async () => {
    renderOverAWindow();
    fireEvent.click(button("Maximize"));
    await flush();
    fireEvent.click(button("Restore"));
    await flush();
    expect(button("Maximize").title).toBe("Maximize");
    // A resize reported by the shell (the window manager maximised it) changes the label too.
    act(() => appStore.getState().setWindowMaximized(true));
    expect(button("Restore").title).toBe("Restore");
    expect(native.names()).toEqual([
      "window.maximize",
      "window.is_maximized",
      "window.unmaximize",
      "window.is_maximized",
    ]);
  });

  it("takes a quick double click on Maximize as maximise, then restore", async () => {
    renderOverAWindow();
    fireEvent.click(button("Maximize"));
    fireEvent.click(button("Maximize"));
    await flush();
    expect(native.names().filter((n) => n !== "window.is_maximized")).toEqual([
      "window.maximize",
      "window.unmaximize",
    ]);
    expect(button("Maximize").title).toBe("Maximize");
  });

  it("minimises, and moves the window by a press on the bar but not on a button", async () => {
    render(<TitleBar />);
    fireEvent.click(button("Minimize"));
    fireEvent.mouseDown(button("Minimize"), { button: 0, detail: 1 });
    fireEvent.mouseDown(screen.getByRole("img", { name: "Brisvane" }), { button: 0, detail: 1 });
    fireEvent.doubleClick(screen.getByRole("img", { name: "Brisvane" }), { button: 0 });
    await flush();
    expect(native.names()).toEqual([
      "window.minimize",
      "window.start_dragging",
      "window.toggle_maximize",
    ]);
  });

  it("offers the guest account menu, closed by a press outside", () => {
    render(<TitleBar />);
    fireEvent.click(button("Login / Sign Up"));
    const menu = screen.getByRole("menu", { name: "Account" });
    expect(menu.textContent).toContain("Guest");
    expect(menu.textContent).toContain("Not logged in");
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("close button", () => {
  const windowCalls = () =>
    native.names().filter((n) => n === "window.close" || n === "hide_main_window");

  it("shows the tray notice once; after Keep running later closes hide at once", async () => {
    render(<App runBoot={false} />);
    fireEvent.click(button("Close"));
    const dialog = screen.getByRole("dialog", { name: "Brisvane will stay in your tray" });
    expect(dialog.textContent).toContain("Still running");
    expect(windowCalls()).toEqual([]);

    fireEvent.click(within(dialog).getByRole("button", { name: "Keep running" }));
    await flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(stored.getItem("tray_close_warning_seen")).toBe("true");
    expect(windowCalls()).toEqual(["hide_main_window"]);

    fireEvent.click(button("Close"));
    await flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(windowCalls()).toEqual(["hide_main_window", "hide_main_window"]);
  });

  it.each([
    ["Cancel", () => fireEvent.click(button("Cancel"))],
    ["the x", () => fireEvent.click(button("Cancel close"))],
    [
      "a backdrop click",
      () => fireEvent.mouseDown(document.querySelector('[data-overlay="tray-close"]')!),
    ],
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
  ])("%s dismisses the tray notice without hiding or remembering", async (_name, dismiss) => {
    render(<App runBoot={false} />);
    fireEvent.click(button("Close"));
    dismiss();
    await flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(stored.getItem("tray_close_warning_seen")).toBeNull();
    expect(windowCalls()).toEqual([]);
  });

  it('closes the window when minimize_to_tray is "false"', async () => {
    stored.setItem("minimize_to_tray", "false");
    render(<App runBoot={false} />);
    fireEvent.click(button("Close"));
    await flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(windowCalls()).toEqual(["window.close"]);
  });

  it("minimises the window when hiding it fails", async () => {
    stored.setItem("tray_close_warning_seen", "true");
    native.handle("command", "hide_main_window", () => {
      throw new Error("Main window was not found.");
    });
    render(<App runBoot={false} />);
    fireEvent.click(button("Close"));
    await flush();
    expect(native.names()).toEqual(["hide_main_window", "window.minimize"]);
  });
});

describe("draft workspace", () => {
  it("offers the tabs whose screens exist and shows each tab's heading", () => {
    render(<App runBoot={false} views={{ workspace: { draft: <p>draft view</p> } }} />);
    const tabs = within(screen.getByRole("tablist", { name: "Workspace sections" }));
    expect(tabs.getAllByRole("tab").map((t) => t.textContent)).toEqual([
      "◇Draft PlanBuild picks and bans›",
      "ϟAutomationReadiness and behavior›",
      "◎Tools & InsightsHistory and utilities›",
    ]);
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Draft plan");
    expect(screen.getByText("draft view")).toBeTruthy();

    fireEvent.click(tabs.getByRole("tab", { name: /Tools & Insights/ }));
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Tools and insights");
    expect(screen.getByText("Player toolkit")).toBeTruthy();
    expect(tabs.getByRole("tab", { name: /Tools/ }).getAttribute("aria-selected")).toBe("true");
  });

  it("moves between tabs with the arrow keys, wrapping around", () => {
    render(<App runBoot={false} />);
    const draft = screen.getByRole("tab", { name: /Draft Plan/ });
    fireEvent.keyDown(draft, { key: "ArrowUp" });
    expect(appStore.getState().workspaceTab).toBe("settings");
    expect(document.activeElement?.textContent).toContain("App, account, updates");
    fireEvent.keyDown(document.activeElement as Element, { key: "ArrowDown" });
    expect(appStore.getState().workspaceTab).toBe("draft");
    fireEvent.keyDown(draft, { key: "End" });
    expect(appStore.getState().workspaceTab).toBe("settings");
    expect(screen.getAllByRole("tab").map((t) => t.tabIndex)).toEqual([-1, -1, -1, 0]);
  });

  it("shows the Settings tab once the settings panel is plugged in", () => {
    render(<App runBoot={false} views={{ workspace: { settings: <p>settings panel</p> } }} />);
    fireEvent.click(screen.getByRole("tab", { name: /Settings/ }));
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Settings");
    expect(screen.getByText("App preferences")).toBeTruthy();
    expect(screen.getByText("settings panel")).toBeTruthy();
  });

  it("follows the client in the connection box and the Setup action", () => {
    render(<App runBoot={false} />);
    const box = screen.getByTestId("connection-box");
    const shown = () => [box.textContent, box.getAttribute("data-state")];
    expect(shown()).toEqual(["Connecting…", "connecting"]);
    expect(button("Setup").getAttribute("data-ready")).toBe("false");
    act(() => lcuStore.getState().applyCheck({ connected: false, latencyMs: null }));
    expect(shown()).toEqual(["League offlineOpen League to connect", "missing"]);
    act(() => lcuStore.getState().applyCheck({ connected: true, latencyMs: 5 }));
    expect(shown()).toEqual(["League connectedAutomation is ready", "connected"]);
    expect(button("Setup").getAttribute("data-ready")).toBe("true");
  });

  it("offers Continue first-run setup in the automation tab only until setup is done", () => {
    act(() => appStore.getState().versionKnown("1.0.68"));
    render(<App runBoot={false} />);
    fireEvent.click(screen.getByRole("tab", { name: /Automation/ }));
    fireEvent.click(button("Continue first-run setup"));
    expect(screen.getByRole("dialog", { name: "Prepare Brisvane" })).toBeTruthy();
    fireEvent.click(button("Explore app first"));
    expect(screen.queryByRole("dialog")).toBeNull();

    act(() => setupStore.getState().finish(null));
    expect(screen.queryByRole("button", { name: "Continue first-run setup" })).toBeNull();
  });
});

describe("context menu", () => {
  it.each([
    [false, true],
    [true, false],
  ])("for isAdmin %s is suppressed: %s", (isAdmin, suppressed) => {
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1", isAdmin } });
    render(<App runBoot={false} />);
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    screen.getByRole("tablist").dispatchEvent(event);
    expect(event.defaultPrevented).toBe(suppressed);
  });
});

describe("patch notes popover", () => {
  it("fetches once, links the article through open_url, and retries after a failure", async () => {
    const { PatchNotesButton } = await import("./PatchNotesButton");
    native.handle("command", "open_url", () => null);
    const fetcher = vi
      .fn<typeof fetch>()
      .mockRejectedValueOnce(new Error("offline"))
      .mockResolvedValue(new Response(JSON.stringify(["15.4.1", "15.3.1"])));
    render(<PatchNotesButton fetcher={fetcher} />);

    fireEvent.click(button("Patch Notes"));
    expect(screen.getByRole("dialog", { name: "Patch notes" }).textContent).toContain("Loading...");
    await flush();
    expect(screen.getByRole("dialog").textContent).toBe("Patch ...");

    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(button("Patch Notes"));
    await flush();
    const popover = screen.getByRole("dialog");
    expect(popover.textContent).toContain("Patch 15.4");
    expect(popover.textContent).toContain("▸ Patch 15.4 is now live");
    expect(popover.textContent).toContain("▸ Bug fixes and QoL improvements");

    fireEvent.click(within(popover).getByRole("button", { name: "Read full patch notes ↗" }));
    await flush();
    expect(native.requests.at(-1)).toMatchObject({
      name: "open_url",
      args: {
        url: expect.stringMatching(
          /\/en-us\/news\/game-updates\/league-of-legends-patch-25-4-notes\/$/,
        ),
      },
    });

    // Closing and opening again reuses what was read.
    fireEvent.click(button("Patch Notes"));
    fireEvent.click(button("Patch Notes"));
    await flush();
    expect(fetcher).toHaveBeenCalledTimes(2);
  });
});
