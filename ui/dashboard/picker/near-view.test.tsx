// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, expect, it, vi } from "vitest";

import { render } from "../../testing/render";
import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import { freshDashboard } from "../../testing/dashboard";
import { ChampionPicker } from "./ChampionPicker";
import { openPickerOn } from "./picker-store";

// The browser's intersection observer, played by the test: it says which cards are on screen.
const observers = new Set<FakeObserver>();
class FakeObserver {
  readonly watched = new Set<Element>();
  constructor(readonly callback: IntersectionObserverCallback) {
    observers.add(this);
  }
  observe(el: Element) {
    this.watched.add(el);
  }
  unobserve(el: Element) {
    this.watched.delete(el);
  }
  disconnect() {
    this.watched.clear();
    observers.delete(this);
  }
}

function showOnScreen(names: string[]) {
  act(() => {
    for (const observer of observers) {
      const entries = [...observer.watched]
        .filter((el) => names.includes(el.getAttribute("aria-label") ?? ""))
        .map((target) => ({ target, isIntersecting: true }) as IntersectionObserverEntry);
      observer.callback(entries, observer as unknown as IntersectionObserver);
    }
  });
}

const withPortrait = () =>
  [...document.querySelectorAll(".cp-card")]
    .filter((card) => card.querySelector(".cp-card-art"))
    .map((card) => card.getAttribute("aria-label"));

beforeEach(() => {
  freshDashboard();
  vi.stubGlobal("IntersectionObserver", FakeObserver);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});
afterAll(() => installTransport(createDetachedTransport()));

it("draws a card's portrait once the card has been on screen, and keeps it", () => {
  act(() => openPickerOn("pick_champ"));
  render(<ChampionPicker />);
  expect(screen.getAllByRole("listitem")).toHaveLength(173);
  expect(withPortrait()).toEqual([]);

  showOnScreen(["Aatrox", "Ahri"]);
  expect(withPortrait()).toEqual(["Aatrox", "Ahri"]);
  const watched = () =>
    [...observers].flatMap((o) => [...o.watched].map((el) => el.getAttribute("aria-label")));
  expect(watched()).toHaveLength(171);
  expect(watched()).not.toContain("Ahri");

  // Filtered out and back, a card keeps the portrait it had.
  const search = screen.getByPlaceholderText("Search...");
  fireEvent.change(search, { target: { value: "zed" } });
  showOnScreen(["Zed"]);
  fireEvent.change(search, { target: { value: "" } });
  expect(withPortrait().sort()).toEqual(["Aatrox", "Ahri", "Zed"]);
});

it("stops watching when the picker closes", () => {
  act(() => openPickerOn("pick_champ"));
  const { unmount } = render(<ChampionPicker />);
  expect(observers.size).toBe(1);
  unmount();
  expect(observers.size).toBe(0);
});
