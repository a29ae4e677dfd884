// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { render } from "../testing/render";
import { installTransport } from "../bridge";
import { createDetachedTransport } from "../bridge/transport";
import { freshPage } from "../testing/page";
import { appStore, type UpdaterState } from "../state/app";
import { SettingsUpdates } from "./SettingsUpdates";
import { UpdateBar } from "./UpdateBar";

const offer = { version: "1.0.70", notes: "Faster picker.\nFewer clicks." };

beforeEach(() => void freshPage());
afterEach(() => cleanup());
afterAll(() => installTransport(createDetachedTransport()));

function showState(state: Partial<UpdaterState>) {
  appStore.setState((s) => ({ updater: { ...s.updater, ...state } }));
  render(
    <>
      <SettingsUpdates />
      <UpdateBar />
    </>,
  );
}

describe("updater controls", () => {
  it.each([
    [{ status: "idle" }, "🔄 Check for Updates", null, true],
    [{ status: "checking" }, "⏳ Checking...", null, false],
    [{ status: "up-to-date" }, "✓ Up to date", "You're on the latest version.", true],
    [
      { status: "error", error: "manifest unreachable" },
      "⚠ Check failed",
      "manifest unreachable",
      true,
    ],
    [{ status: "available", offer }, "⬆ Install v1.0.70", "v1.0.70 is ready to install.", true],
    [{ status: "installing", offer, installing: true }, "⏳ Installing...", null, false],
  ] as const)("%o reads %s", (state, label, note, enabled) => {
    showState(state);
    const button = screen.getByRole("button", { name: label });
    expect((button as HTMLButtonElement).disabled).toBe(!enabled);
    if (note) expect(screen.getByText(note)).toBeTruthy();
  });

  it("says, where the build does not install, that the checked offer is left to the desktop program", () => {
    showState({ status: "available", offer, checkedNotInstalled: true });
    const said =
      "v1.0.70 was downloaded and checked. This build installs updates only in the desktop program.";
    // Beside the settings button and in the update bar, whose buttons stay usable.
    expect(screen.getAllByRole("note").map((n) => n.textContent)).toEqual([said, said]);
    expect(screen.queryByText("v1.0.70 is ready to install.")).toBeNull();
    expect(screen.queryByRole("button", { name: /Installing/ })).toBeNull();
    expect(
      (screen.getByRole("button", { name: "Install Now" }) as HTMLButtonElement).disabled,
    ).toBe(false);
  });

  it("shows the offer's notes and the update bar while an update is available", () => {
    showState({ status: "available", offer });
    expect(screen.getByText("What changed in v1.0.70")).toBeTruthy();
    expect(screen.getByText(/Fewer clicks/)).toBeTruthy();
    expect(screen.getByText("⬆ Brisvane 1.0.70 is available!")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Dismiss update" }));
    expect(screen.queryByText("⬆ Brisvane 1.0.70 is available!")).toBeNull();
    // The offer stays held; the settings button offers a fresh check.
    expect(appStore.getState().updater.offer).toEqual(offer);
  });

  it("disables Install Now while installing", () => {
    showState({ status: "installing", offer, installing: true });
    expect(
      (screen.getByRole("button", { name: "Installing..." }) as HTMLButtonElement).disabled,
    ).toBe(true);
  });
});
