// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { useTransport } from "../bridge";
import { TestTransport } from "../bridge/test-transport";
import { createDetachedTransport } from "../bridge/transport";
import { appStore } from "../state/app";
import { lcuStore } from "../state/lcu";
import { TitleBar } from "./TitleBar";

describe("TitleBar", () => {
  let native: TestTransport;

  beforeEach(() => {
    appStore.setState(appStore.getInitialState(), true);
    lcuStore.setState(lcuStore.getInitialState(), true);
    native = new TestTransport();
    for (const op of [
      "window.minimize",
      "window.toggle_maximize",
      "window.close",
      "window.start_dragging",
    ]) {
      native.handle("shell", op, () => null);
    }
    useTransport(native);
  });
  afterEach(cleanup);
  afterAll(() => useTransport(createDetachedTransport()));

  it("shows the client state as the poll reports it", () => {
    render(<TitleBar />);
    expect(screen.getByRole("status").textContent).toBe("Looking for the client");

    act(() => lcuStore.getState().applyCheck({ connected: false, latencyMs: null }));
    expect(screen.getByRole("status").textContent).toBe("Client not found");

    act(() => lcuStore.getState().applyCheck({ connected: true, latencyMs: 12.4 }));
    expect(screen.getByRole("status").textContent).toBe("Client connected12 ms");
  });

  it("shows the version once known and labels the maximise button by the window state", () => {
    render(<TitleBar />);
    expect(screen.queryByText(/^v1\./)).toBeNull();
    expect(screen.getByRole("button", { name: "Maximize" })).toBeTruthy();

    act(() => {
      appStore.getState().versionKnown("1.0.68");
      appStore.getState().setWindowMaximized(true);
    });
    expect(screen.getByText("v1.0.68")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Restore" })).toBeTruthy();
  });

  it("window buttons act on the window, and pressing a button does not start a drag", () => {
    render(<TitleBar />);
    fireEvent.mouseDown(screen.getByRole("button", { name: "Close" }), { button: 0, detail: 1 });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    fireEvent.click(screen.getByRole("button", { name: "Minimize" }));
    fireEvent.mouseDown(screen.getByText("Brisvane"), { button: 0, detail: 1 });
    fireEvent.doubleClick(screen.getByText("Brisvane"), { button: 0 });

    expect(native.names()).toEqual([
      "window.close",
      "window.minimize",
      "window.start_dragging",
      "window.toggle_maximize",
    ]);
  });
});
