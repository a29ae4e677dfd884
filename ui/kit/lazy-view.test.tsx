// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { lazyView } from "./lazy-view";

afterEach(cleanup);

function Screen() {
  return <p>the screen</p>;
}

// A load the test finishes by hand.
function pendingLoad() {
  const calls: { resolve: (m: { Screen: typeof Screen }) => void; reject: (e: Error) => void }[] =
    [];
  const load = () =>
    new Promise<{ Screen: typeof Screen }>((resolve, reject) => calls.push({ resolve, reject }));
  return { load, calls };
}

describe("lazyView", () => {
  it("shows nothing until the code has arrived, then the screen", async () => {
    const { load, calls } = pendingLoad();
    const View = lazyView(load, "Screen");
    const { container } = render(<View />);
    expect(container.textContent).toBe("");
    await act(async () => calls[0]?.resolve({ Screen }));
    expect(screen.getByText("the screen")).toBeTruthy();
  });

  it("renders at once after a preload, loading the code only once", async () => {
    const { load, calls } = pendingLoad();
    const View = lazyView(load, "Screen");
    const preloaded = View.preload();
    void View.preload();
    calls[0]?.resolve({ Screen });
    await preloaded;
    render(<View />);
    expect(screen.getByText("the screen")).toBeTruthy();
    expect(calls).toHaveLength(1);
  });

  it("hands its props to the screen, before and after the code has arrived", async () => {
    const Greeting = ({ name }: { name: string }) => <p>hello {name}</p>;
    let arrive: (m: { Greeting: typeof Greeting }) => void = () => {};
    const View = lazyView(
      () => new Promise<{ Greeting: typeof Greeting }>((resolve) => (arrive = resolve)),
      "Greeting",
    );
    const { rerender } = render(<View name="Ahri" />);
    await act(async () => arrive({ Greeting }));
    expect(screen.getByText("hello Ahri")).toBeTruthy();
    rerender(<View name="Zed" />);
    expect(screen.getByText("hello Zed")).toBeTruthy();
  });

  it("tries again after a failed load", async () => {
    const { load, calls } = pendingLoad();
    const View = lazyView(load, "Screen");
    const first = View.preload();
    calls[0]?.reject(new Error("offline"));
    await expect(first).rejects.toThrow("offline");
    const second = View.preload();
    calls[1]?.resolve({ Screen });
    await second;
    render(<View />);
    expect(screen.getByText("the screen")).toBeTruthy();
  });
});
