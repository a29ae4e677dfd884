// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import { activeProfile, draftStore } from "../../state/draft";
import { sessionStore, kGuestSession } from "../../state/session";
import { storage } from "../../storage/local";
import { DraftPlanTab } from "../DraftPlanTab";
import { freshDashboard, type DashboardPage } from "../../testing/dashboard";
import { ChampionPicker } from "./ChampionPicker";
import { ServicesProvider } from "../../services/services";
import { pickerStore } from "./picker-store";
import { createVoicePlayer } from "./voice-lines";

let page: DashboardPage;
let voices: [string, string][];

beforeEach(() => {
  page = freshDashboard();
  voices = page.voices;
});
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

function renderPlan() {
  return render(
    <ServicesProvider services={page.services}>
      <DraftPlanTab />
      <ChampionPicker />
    </ServicesProvider>,
  );
}

const slot = (label: string) => screen.getByRole("button", { name: new RegExp(`^${label}:`) });
const grid = () => screen.getByRole("list", { name: "Champions" });
const cards = () =>
  within(grid())
    .getAllByRole("button")
    .filter((b) => b.classList.contains("cp-card")) // not the cards' info controls
    .map((b) => b.getAttribute("aria-label"));
const choices = () => activeProfile(draftStore.getState());

describe("champion picker", () => {
  it("opens from the primary pick slot, searches, chooses and closes", () => {
    vi.useFakeTimers();
    renderPlan();
    expect(screen.queryByTestId("champion-picker")).toBeNull();
    fireEvent.click(slot("Primary Pick"));
    expect(screen.getByText("Primary Pick - Click a champion")).toBeTruthy();
    expect(slot("Primary Pick").textContent).toContain("Click a champion →");
    expect(cards()).toHaveLength(173);

    // The search field takes the focus shortly after opening.
    act(() => vi.advanceTimersByTime(50));
    vi.useRealTimers();
    const search = screen.getByPlaceholderText("Search...");
    expect(document.activeElement).toBe(search);

    fireEvent.change(search, { target: { value: "aH" } });
    expect(cards()).toEqual([
      "Ahri",
      "Malzahar",
      "Nilah",
      "Tahm Kench",
      "Taliyah",
      "Xayah",
      "Zaahen",
    ]);
    fireEvent.click(within(grid()).getByRole("button", { name: "Ahri" }));

    expect(choices().pick_champ).toBe("Ahri");
    expect(screen.queryByTestId("champion-picker")).toBeNull();
    expect(pickerStore.getState().search).toBe("");
    expect(voices).toEqual([["Ahri", "firstpick"]]);
    expect(page.smartBan).toEqual([]);
  });

  it("hands the keys typed before the search has the focus to the search", () => {
    vi.useFakeTimers();
    try {
      renderPlan();
      const opener = slot("Primary Pick");
      opener.focus();
      fireEvent.click(opener);
      // Typed at once, while the focus is still on the slot: a Space there would press it again.
      const presses = ["y", "x", "Backspace", "a", "Shift", " ", "s"].map((key) =>
        fireEvent.keyDown(document.activeElement ?? document.body, { key }),
      );
      expect(presses).toEqual([false, false, false, false, true, false, false]);
      act(() => vi.advanceTimersByTime(50));
      const search = screen.getByPlaceholderText("Search...") as HTMLInputElement;
      expect(document.activeElement).toBe(search);
      expect(search.value).toBe("ya s");
      expect(pickerStore.getState().search).toBe("ya s");
    } finally {
      vi.useRealTimers();
    }
  });

  it("a ban choice covers picked champions and reports the manual ban", () => {
    draftStore.getState().setChoice("pick_champ", "Ahri");
    renderPlan();
    fireEvent.click(slot("Backup Ban"));
    const ahri = within(grid()).getByRole("button", { name: "Ahri (P1)" });
    expect(ahri.getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(ahri);
    expect(choices().ban_backup).toBe("");

    fireEvent.click(within(grid()).getByRole("button", { name: "Zed" }));
    expect(choices().ban_backup).toBe("Zed");
    expect(page.smartBan).toEqual([
      { eventType: "manual_ban_selected", fields: { banChampion: "Zed", source: "ban_backup" } },
    ]);
    expect(voices).toEqual([["Zed", "ban"]]);
  });

  it("the same champion may fill the primary and the backup pick", () => {
    renderPlan();
    fireEvent.click(slot("Primary Pick"));
    fireEvent.click(within(grid()).getByRole("button", { name: "Lux" }));
    fireEvent.click(slot("Backup Pick"));
    fireEvent.click(within(grid()).getByRole("button", { name: "Lux (P1)" }));
    expect([choices().pick_champ, choices().pick_backup]).toEqual(["Lux", "Lux"]);
  });

  it("closes on a second click of its slot, its close button, the empty panel or Escape, clearing the search", () => {
    renderPlan();
    const open = () => {
      fireEvent.click(slot("Primary Ban"));
      fireEvent.change(screen.getByPlaceholderText("Search..."), { target: { value: "z" } });
    };
    open();
    fireEvent.click(slot("Primary Ban"));
    expect(screen.queryByTestId("champion-picker")).toBeNull();
    expect(pickerStore.getState().search).toBe("");

    open();
    fireEvent.click(screen.getByRole("button", { name: "Close champion picker" }));
    expect(screen.queryByTestId("champion-picker")).toBeNull();

    open();
    fireEvent.click(screen.getByTestId("champion-picker-space"));
    expect(screen.queryByTestId("champion-picker")).toBeNull();
    expect(pickerStore.getState().search).toBe("");

    open();
    fireEvent.keyDown(screen.getByPlaceholderText("Search..."), { key: "Escape" });
    expect(screen.queryByTestId("champion-picker")).toBeNull();
  });

  it("keeps class filter and sort for the next opening; pressing the filter again clears it", () => {
    renderPlan();
    fireEvent.click(slot("Primary Pick"));
    fireEvent.click(screen.getByRole("button", { name: /Marksman/ }));
    fireEvent.click(screen.getByRole("button", { name: "Role" }));
    expect(cards()).not.toContain("Ahri");
    expect(cards()).toContain("Jinx");
    fireEvent.click(screen.getByRole("button", { name: "Close champion picker" }));

    fireEvent.click(slot("Primary Pick"));
    expect(screen.getByRole("button", { name: /Marksman/ }).getAttribute("aria-pressed")).toBe(
      "true",
    );
    expect(screen.getByRole("button", { name: "Role" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: /Marksman/ }));
    expect(cards()).toHaveLength(173);
  });

  it("opens again on the cards it already has, which are out of reach while it is closed", () => {
    renderPlan();
    fireEvent.click(slot("Primary Pick"));
    const ahri = within(grid()).getByRole("button", { name: "Ahri" });
    fireEvent.click(screen.getByRole("button", { name: "Close champion picker" }));
    expect(screen.queryByTestId("champion-picker")).toBeNull();
    expect(screen.queryByRole("list", { name: "Champions" })).toBeNull();

    fireEvent.click(slot("Primary Ban"));
    expect(screen.getByText("Primary Ban - Click a champion")).toBeTruthy();
    expect(within(grid()).getByRole("button", { name: "Ahri" })).toBe(ahri);
  });

  it("a filled slot's clear button empties it without opening the picker", () => {
    draftStore.getState().setChoice("ban_champ", "Zed");
    renderPlan();
    fireEvent.click(screen.getByRole("button", { name: "Clear Primary Ban" }));
    expect(choices().ban_champ).toBe("");
    expect(screen.queryByTestId("champion-picker")).toBeNull();
  });

  it("signed-in players reorder by dragging, which switches to A–Z and stores the order", () => {
    sessionStore.setState({ session: { ...kGuestSession, uid: "u1" } });
    pickerStore.setState({ sortMode: "role" });
    renderPlan();
    fireEvent.click(slot("Primary Pick"));
    const card = (name: string) => within(grid()).getByRole("button", { name });
    fireEvent.dragStart(card("Zed"), { dataTransfer: { setData: () => {}, effectAllowed: "" } });
    expect(pickerStore.getState().sortMode).toBe("alpha");
    fireEvent.dragOver(card("Ahri"));
    expect(card("Ahri").getAttribute("data-drop-target")).toBe("true");
    fireEvent.drop(card("Ahri"));

    expect(cards().slice(0, 3)).toEqual(["Aatrox", "Zed", "Ahri"]);
    expect(storage.champOrder.get().slice(0, 3)).toEqual(["Aatrox", "Zed", "Ahri"]);
  });

  it("guests cannot drag cards", () => {
    renderPlan();
    fireEvent.click(slot("Primary Pick"));
    expect(
      within(grid()).getByRole("button", { name: "Zed" }).getAttribute("draggable"),
    ).toBeNull();
  });
});

describe("voice lines", () => {
  it("tries the champion voice file, then the dialog file, stopping a line still playing", async () => {
    const played: string[] = [];
    const audio = {
      src: "",
      volume: 1,
      currentTime: 3,
      pause: vi.fn(),
      play: vi.fn(function (this: { src: string }) {
        played.push(audio.src);
        return audio.src.includes("champion-vo")
          ? Promise.reject(new Error("404"))
          : Promise.resolve();
      }),
    };
    const player = createVoicePlayer(
      () => "https://mirror.test/cd/",
      () => audio,
    );
    player.play("Kai'Sa", "ban");
    await Promise.resolve();
    await Promise.resolve();
    expect(played).toEqual([
      "https://mirror.test/cd/latest/plugins/rcp-be-lol-game-data/global/default/v1/champion-vo/kaisa/ban.ogg",
      "https://mirror.test/cd/latest/game/assets/characters/kaisa/dialog/kaisa_ban.ogg",
    ]);
    expect(audio.pause).toHaveBeenCalled();
    expect([audio.currentTime, audio.volume]).toEqual([0, 0.7]);
  });
});
