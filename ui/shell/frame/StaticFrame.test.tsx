// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";

import { installTransport } from "../../bridge";
import { createDetachedTransport } from "../../bridge/transport";
import { App } from "../app/App";
import { staticFrameMarkup } from "./StaticFrame";
import { freshPage } from "../../testing/page";

beforeEach(() => void freshPage());
afterEach(cleanup);
afterAll(() => installTransport(createDetachedTransport()));

// The frame's elements the static copy leaves out, as they depend on state: the body, and the
// title bar's places beside the lockup and the window controls. Each: where, and what stays.
const kStateDependent: [string, string][] = [
  [".app-frame", ".app-bg-layer, .app-bg-veil, .title-bar"],
  [".title-bar-left", ".lockup"],
  [".title-bar-centre", ""],
  [".title-bar-right", ".window-controls"],
];

// The markup of `frame` with the emblem's generated gradient ids, which differ between renders,
// made alike, and each inline style in one spelling.
function comparable(frame: Element): string {
  for (const styled of frame.querySelectorAll<SVGElement>("[style]")) {
    styled.setAttribute("style", styled.style.cssText);
  }
  const ids = new Map<string, string>();
  const alias = (id: string) => ids.get(id) ?? ids.set(id, `id${ids.size}`).get(id);
  return frame.outerHTML
    .replace(/ id="([^"]+)"/g, (_m, id: string) => ` id="${alias(id)}"`)
    .replace(/url\(#([^)]+)\)/g, (_m, id: string) => `url(#${alias(id)})`);
}

function staticFrame(): Element {
  const holder = document.createElement("div");
  holder.innerHTML = staticFrameMarkup();
  return holder.firstElementChild as Element;
}

describe("the static frame", () => {
  it("is the page's own first frame without what depends on state", () => {
    const { container } = render(<App runBoot={false} />);
    const frame = container.querySelector(".app-frame")?.cloneNode(true) as Element;
    for (const [where, stays] of kStateDependent) {
      const place = where === ".app-frame" ? frame : frame.querySelector(where);
      for (const part of [...(place?.children ?? [])]) {
        if (stays === "" || !part.matches(stays)) part.remove();
      }
    }
    const copy = staticFrame();
    expect(copy.getAttribute("data-static-shell")).toBe("");
    copy.removeAttribute("data-static-shell");
    expect(comparable(copy)).toBe(comparable(frame));
  });

  it("holds the lockup and the three window controls", () => {
    const copy = staticFrame();
    expect(copy.querySelector(".lockup")?.getAttribute("aria-label")).toBe("Brisvane");
    const controls = [...copy.querySelectorAll(".window-controls button")];
    expect(controls.map((b) => b.getAttribute("aria-label"))).toEqual([
      "Minimize",
      "Maximize",
      "Close",
    ]);
  });
});
