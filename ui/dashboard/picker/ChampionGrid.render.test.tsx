// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { memo } from "react";
import { afterAll, afterEach, beforeEach, expect, it, vi } from "vitest";

import { render } from "../../testing/render";
import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import { draftStore } from "../../state/draft";
import { freshDashboard } from "../../testing/dashboard";
import { ChampionPicker } from "./ChampionPicker";
import { openPickerOn } from "./picker-store";

// Counts the renders of each card while keeping the real card: the grid must hand unchanged
// cards equal props, so that a keystroke or a choice redraws only the cards it concerns.
const renders = vi.hoisted(() => new Map<string, number>());
vi.mock("./ChampionCard", async (importOriginal) => {
  const real = await importOriginal<typeof import("./ChampionCard")>();
  const Counted = memo(function Counted(props: import("./ChampionCard").ChampionCardProps) {
    renders.set(props.name, (renders.get(props.name) ?? 0) + 1);
    return <real.ChampionCard {...props} />;
  });
  return { ...real, ChampionCard: Counted };
});

beforeEach(() => {
  freshDashboard();
  renders.clear();
});
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

it("a keystroke or a choice redraws only the cards whose state changed", () => {
  act(() => openPickerOn("pick_backup"));
  render(<ChampionPicker />);
  expect(renders.size).toBe(173);

  renders.clear();
  fireEvent.change(screen.getByPlaceholderText("Search..."), { target: { value: "a" } });
  fireEvent.change(screen.getByPlaceholderText("Search..."), { target: { value: "ah" } });
  expect([...renders.keys()]).toEqual([]);

  renders.clear();
  act(() => draftStore.getState().setChoice("pick_champ", "Ahri"));
  expect([...renders.keys()]).toEqual(["Ahri"]);
});
