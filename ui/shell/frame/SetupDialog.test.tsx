// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import type { KeyValueBackend } from "../../storage/local";
import { startPersistence } from "../app/persist";
import { appStore } from "../../state/app";
import { activeProfile, draftStore } from "../../state/draft";
import { lcuStore } from "../../state/lcu";
import { setupStore } from "../../state/setup";
import { pickerStore } from "../../dashboard/picker/picker-store";
import { SetupDialog } from "./SetupDialog";
import { openSetupForced } from "../../state/setup-actions";
import { freshPage, riotProfile } from "../../testing/page";

let stored: KeyValueBackend;
let stopPersistence: () => void;

beforeEach(() => {
  ({ stored } = freshPage());
  stopPersistence = startPersistence();
  appStore.getState().versionKnown("1.0.68");
});
afterEach(() => {
  cleanup();
  stopPersistence();
});
afterAll(() => installTransport(createDetachedTransport()));

const finish = () => screen.getByRole("button", { name: /Finish setup|Complete the steps above/ });
const choose = (slot: "pick_champ" | "ban_champ", name: string) =>
  act(() => draftStore.getState().setChoice(slot, name));
const connect = () => act(() => lcuStore.getState().applyCheck({ connected: true, latencyMs: 3 }));

describe("first-run setup card", () => {
  it("is drawn only once boot is ready, and closed neither by a backdrop press nor Escape", () => {
    act(() => appStore.setState({ bootReady: false }));
    act(() => openSetupForced());
    render(<SetupDialog />);
    expect(screen.queryByRole("dialog")).toBeNull();

    act(() => appStore.setState({ bootReady: true }));
    const dialog = screen.getByRole("dialog", { name: "Prepare Brisvane" });
    expect(dialog.textContent).toContain("First-run setup");
    fireEvent.mouseDown(dialog.parentElement as HTMLElement);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("keeps Finish setup disabled until connected with a pick and, for a queue with bans, a ban", () => {
    act(() => openSetupForced());
    render(<SetupDialog />);
    expect(screen.getByText("Open League and sign in.")).toBeTruthy();
    choose("pick_champ", "Ahri");
    choose("ban_champ", "Zed");
    expect(finish().textContent).toBe("Complete the steps above");
    expect((finish() as HTMLButtonElement).disabled).toBe(true);

    connect();
    expect(screen.getByText("Detected your Riot account")).toBeTruthy();
    act(() => lcuStore.getState().setRiotProfile(riotProfile({ display_name: "Quill" })));
    expect(screen.getByText("Detected Quill")).toBeTruthy();
    expect(screen.getByText("Primary pick configured.")).toBeTruthy();
    expect(screen.getByText("Primary ban configured.")).toBeTruthy();
    expect(finish().textContent).toBe("Finish setup");
    expect((finish() as HTMLButtonElement).disabled).toBe(false);
  });

  it("drops the ban step and every ban for a queue without bans", () => {
    act(() => openSetupForced());
    render(<SetupDialog />);
    choose("ban_champ", "Zed");
    act(() => draftStore.getState().setChoice("ban_third", "Yasuo"));
    expect(screen.getByText("This queue has pick and ban.")).toBeTruthy();

    fireEvent.change(screen.getByRole("combobox", { name: "Game mode" }), {
      target: { value: "4" },
    });
    expect(screen.getByText("This queue has picks only.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Choose your first ban" })).toBeNull();
    const profile = activeProfile(draftStore.getState());
    expect([profile.ban_champ, profile.ban_backup, profile.ban_third]).toEqual(["", "", ""]);
    expect(draftStore.getState().gameModeIdx).toBe(4);

    connect();
    choose("pick_champ", "Ahri");
    expect((finish() as HTMLButtonElement).disabled).toBe(false);
  });

  it("lists a ranked queue the client reports down as not choosable", () => {
    act(() => lcuStore.getState().setRankedStatus({ solo: true, flex: false, checked: true }));
    act(() => openSetupForced());
    render(<SetupDialog />);
    const flex = screen.getByRole("option", { name: "Ranked Flex" }) as HTMLOptionElement;
    expect(flex.disabled).toBe(true);
    expect(
      (screen.getByRole("option", { name: "Ranked Solo/Duo" }) as HTMLOptionElement).disabled,
    ).toBe(false);
  });

  it.each([
    ["pick", "Choose your first pick", "pick_champ"],
    ["ban", "Choose your first ban", "ban_champ"],
  ])("the %s step closes setup and opens the picker on its slot", (_name, label, slot) => {
    const openPicker = vi.fn();
    act(() => openSetupForced());
    render(<SetupDialog openPicker={openPicker} />);
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(openPicker).toHaveBeenCalledWith(slot);
    expect(setupStore.getState()).toMatchObject({ setupOpen: false, dismissed: true });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("opens the picker on the slot by default", () => {
    act(() => openSetupForced());
    render(<SetupDialog />);
    fireEvent.click(screen.getByRole("button", { name: "Choose your first pick" }));
    expect(pickerStore.getState().target).toBe("pick_champ");
  });

  it.each([
    ["without a Riot account stores the guest's flag", null, "setup_complete_guest"],
    ["with a Riot account stores that account's flag", "puuid-q", "setup_complete_puuid-q"],
  ])("finishing %s", (_name, puuid, key) => {
    act(() => openSetupForced());
    render(<SetupDialog />);
    connect();
    if (puuid) act(() => lcuStore.getState().setRiotProfile(riotProfile({ puuid })));
    choose("pick_champ", "Ahri");
    choose("ban_champ", "Zed");
    fireEvent.click(finish());
    expect(stored.getItem(key)).toBe("true");
    expect(stored.length).toBe(1);
    expect(setupStore.getState()).toMatchObject({ setupOpen: false, setupDone: true });
  });

  it("Explore app first only closes it", () => {
    act(() => openSetupForced());
    render(<SetupDialog />);
    fireEvent.click(screen.getByRole("button", { name: "Explore app first" }));
    expect(setupStore.getState()).toMatchObject({ setupOpen: false, setupDone: false });
    expect(stored.length).toBe(0);
  });
});
