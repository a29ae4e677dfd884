// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import { AutomationTab, ChampionPicker, DraftPlanTab } from "../../dashboard";
import { freshDashboard } from "../../testing/dashboard";
import { appStore } from "../../state/app";
import { overlayStore } from "../../state/overlays";
import { kGuestSession, sessionStore } from "../../state/session";
import { App } from "./App";
import { openPickerOn } from "../../dashboard/picker/picker-store";
import { openSetupForced } from "../../state/setup-actions";

beforeEach(() => {
  freshDashboard();
  appStore.getState().versionKnown("1.0.68");
});
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

const views = { workspace: { automation: <AutomationTab /> }, picker: <ChampionPicker /> };
const escape = () => fireEvent.keyDown(document.activeElement ?? document, { key: "Escape" });
const pickerOpen = () => screen.queryByTestId("champion-picker") !== null;
const trayDialog = () => document.querySelector('[data-overlay="tray-close"]');
const openTrayDialog = () => act(() => overlayStore.getState().open("trayClose"));

// The layers on screen, bottom to top by their stacking order (ties: later in the document on top).
function layersBottomToTop(): string[] {
  return [
    ...document.querySelectorAll<HTMLElement>(".main-area-veil:not([hidden]), [data-overlay]"),
  ]
    .map((el, at) => ({ el, at, z: Number(el.style.zIndex) }))
    .sort((a, b) => a.z - b.z || a.at - b.at)
    .map(({ el }) => el.dataset["overlay"] ?? "main area");
}

describe("layers", () => {
  it("stacks what is open in the frame's order, and Escape reaches only the topmost layer", () => {
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1", isAdmin: true } });
    render(<App runBoot={false} views={views} />);
    fireEvent.click(screen.getByRole("tab", { name: /Automation/ }));
    fireEvent.click(screen.getByRole("switch", { name: "Auto-accept" }));
    act(() => openPickerOn("pick_champ"));
    act(() => openSetupForced());
    openTrayDialog();
    expect(layersBottomToTop()).toEqual([
      "main area",
      "auto-accept-warning",
      "first-run-setup",
      "tray-close",
    ]);
    for (const el of document.querySelectorAll<HTMLElement>(".main-area-veil, [data-overlay]")) {
      expect(Number(el.style.zIndex)).toBeGreaterThan(0);
    }

    // The tray notice closes on Escape; setup, on top then, closes only through its buttons, so
    // Escape reaches neither the warning nor the picker under it.
    escape();
    expect(layersBottomToTop()).toEqual(["main area", "auto-accept-warning", "first-run-setup"]);
    escape();
    escape();
    expect(layersBottomToTop()).toEqual(["main area", "auto-accept-warning", "first-run-setup"]);
    fireEvent.click(screen.getByRole("button", { name: "Explore app first" }));
    escape();
    expect(layersBottomToTop()).toEqual(["main area", "auto-accept-warning"]);
    fireEvent.click(screen.getByRole("button", { name: "I Acknowledge" }));
    escape();
    expect(layersBottomToTop()).toEqual([]);
  });

  it("closes a dialog over the picker first, then the picker", () => {
    render(<App runBoot={false} views={views} />);
    act(() => openPickerOn("ban_champ"));
    openTrayDialog();
    escape();
    expect(trayDialog()).toBeNull();
    expect(pickerOpen()).toBe(true);
    escape();
    expect(pickerOpen()).toBe(false);
  });

  it("takes a press on a backdrop or the picker's empty panel for the topmost layer alone", () => {
    render(<App runBoot={false} views={views} />);
    act(() => openPickerOn("pick_champ"));
    openTrayDialog();
    fireEvent.click(screen.getByTestId("champion-picker"));
    expect(pickerOpen()).toBe(true);
    fireEvent.mouseDown(trayDialog()!);
    expect(trayDialog()).toBeNull();
    expect(pickerOpen()).toBe(true);
    fireEvent.click(screen.getByTestId("champion-picker"));
    expect(pickerOpen()).toBe(false);
  });

  // Each drop-down: the button that opens it, what shows while it is open, and whether it sits
  // over the dialogs (the title bar's menus) or under them (the workspace's).
  const dropDowns: [string, string, () => Element | null, "over" | "under"][] = [
    [
      "the account menu",
      "Login / Sign Up",
      () => screen.queryByRole("menu", { name: "Account" }),
      "over",
    ],
    [
      "the draft-profile menu",
      "Draft profile: Default",
      () => screen.queryByRole("list", { name: "Draft profiles" }),
      "under",
    ],
    [
      "the patch notes",
      "Patch Notes",
      () => screen.queryByRole("dialog", { name: "Patch notes" }),
      "under",
    ],
  ];

  it.each(dropDowns)(
    "closes %s on Escape, in its place among the dialogs",
    (_, opener, shown, place) => {
      render(<App runBoot={false} views={{ workspace: { draft: <DraftPlanTab /> } }} />);
      fireEvent.click(screen.getByRole("button", { name: opener }));
      expect(shown()).not.toBeNull();
      escape();
      expect(shown()).toBeNull();

      fireEvent.click(screen.getByRole("button", { name: opener }));
      openTrayDialog();
      escape();
      const firstEscape = [trayDialog() !== null, shown() !== null];
      expect(firstEscape).toEqual(place === "over" ? [true, false] : [false, true]);
      escape();
      expect([trayDialog(), shown()]).toEqual([null, null]);
    },
  );

  it("abandons only the rename on Escape in the draft-profile menu, then closes the menu", () => {
    render(<App runBoot={false} views={{ workspace: { draft: <DraftPlanTab /> } }} />);
    fireEvent.click(screen.getByRole("button", { name: "Draft profile: Default" }));
    fireEvent.click(screen.getByRole("button", { name: "Rename Default" }));
    const field = screen.getByRole("textbox", { name: "Profile name" });
    fireEvent.change(field, { target: { value: "Flex stack" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("textbox", { name: "Profile name" })).toBeNull();
    expect(screen.getByRole("list", { name: "Draft profiles" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Draft profile: Default" })).toBeTruthy();
    escape();
    expect(screen.queryByRole("list", { name: "Draft profiles" })).toBeNull();
  });
});
