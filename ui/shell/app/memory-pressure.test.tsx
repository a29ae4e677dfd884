// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, expect, it } from "vitest";

import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import { ChampionPicker } from "../../dashboard";
import { freshDashboard } from "../../testing/dashboard";
import { appStore } from "../../state/app";
import { App } from "./App";
import { kMemoryPressureEvent, onMemoryPressure } from "./memory-pressure";
import { openPickerOn } from "../../dashboard/picker/picker-store";

beforeEach(() => {
  freshDashboard();
  appStore.getState().versionKnown("1.0.68");
});
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

const views = { workspace: {}, picker: <ChampionPicker /> };
const pickerArea = () => document.querySelector('section[aria-label="Champion picker"]');

// The web process collects as soon as the event's listeners return, so the grid has to be out of
// the document by the time a listener added after the page's own runs.
function pressureSeesGrid(): boolean {
  let seen = true;
  const stop = onMemoryPressure(() => (seen = pickerArea() !== null));
  act(() => void window.dispatchEvent(new Event(kMemoryPressureEvent)));
  stop();
  return seen;
}

it("lets the hidden picker go at once under memory pressure, and keeps an open one", () => {
  render(<App runBoot={false} views={views} />);
  act(() => openPickerOn("pick_champ"));
  expect(pressureSeesGrid()).toBe(true);
  expect(screen.getByTestId("champion-picker")).toBeTruthy();

  fireEvent.keyDown(document.activeElement ?? document, { key: "Escape" });
  expect(pickerArea()).not.toBeNull();
  expect(pressureSeesGrid()).toBe(false);

  // Opened again, it is built anew.
  act(() => openPickerOn("ban_champ"));
  expect(screen.getByTestId("champion-picker")).toBeTruthy();
});
