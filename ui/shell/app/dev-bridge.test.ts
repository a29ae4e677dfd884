// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installDevBridge, kLiveCssId } from "./dev-bridge";

// The page as embedded in a development frame: its parent is a stand-in window whose
// postMessage records what the page reports.
function embeddedPage() {
  const parent = { postMessage: vi.fn() } as unknown as Window;
  Object.defineProperty(window, "parent", { value: parent, configurable: true });
  return parent;
}

function send(data: unknown, source: unknown) {
  window.dispatchEvent(
    new MessageEvent("message", {
      data,
      source: source as Window,
      origin: "http://localhost:5173",
    }),
  );
}

const liveCss = () => document.getElementById(kLiveCssId)?.textContent;
const outline = () =>
  [...document.body.children].find((e) => (e as HTMLElement).style.position === "fixed") as
    HTMLElement | undefined;

describe("development bridge", () => {
  let parent: Window;
  let uninstall: () => void;

  beforeEach(() => {
    parent = embeddedPage();
    document.body.innerHTML =
      '<main><button id="go" class="btn btn-primary">  Start automation now  </button></main>';
    uninstall = installDevBridge(window);
  });
  afterEach(() => {
    uninstall();
    Object.defineProperty(window, "parent", { value: window, configurable: true });
  });

  it("adds an empty live style element and fills it from the parent's INJECT_CSS", () => {
    expect(liveCss()).toBe("");
    send({ type: "INJECT_CSS", css: "body { color: red }" }, parent);
    expect(liveCss()).toBe("body { color: red }");
    send({ type: "INJECT_CSS" }, parent);
    expect(liveCss()).toBe("");
  });

  it("ignores messages from any window other than the parent", () => {
    const stranger = { postMessage: vi.fn() };
    send({ type: "INJECT_CSS", css: "* { display: none }" }, stranger);
    send({ type: "INJECT_CSS", css: "* { display: none }" }, window);
    send({ type: "ENABLE_PICKER" }, stranger);
    expect(liveCss()).toBe("");
    expect(outline()).toBeUndefined();
    expect(document.body.style.cursor).toBe("");
  });

  it("picks one element: outline and crosshair, the click swallowed and reported, then stops", () => {
    send({ type: "ENABLE_PICKER" }, parent);
    const box = outline();
    expect(box?.style.border).toBe("2px solid rgb(200, 155, 60)");
    expect(box?.style.pointerEvents).toBe("none");
    expect(document.body.style.cursor).toBe("crosshair");

    const target = document.getElementById("go") as HTMLElement;
    const pageClick = vi.fn();
    target.addEventListener("click", pageClick);
    target.dispatchEvent(new MouseEvent("mousemove", { bubbles: true }));
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    target.dispatchEvent(click);

    expect(click.defaultPrevented).toBe(true);
    expect(pageClick).not.toHaveBeenCalled();
    expect(parent.postMessage).toHaveBeenCalledWith(
      {
        type: "ELEMENT_PICKED",
        element: {
          tag: "button",
          classes: "btn btn-primary",
          text: "Start automation now",
          id: "go",
        },
      },
      "http://localhost:5173",
    );
    expect(outline()).toBeUndefined();
    expect(document.body.style.cursor).toBe("");
  });

  it("DISABLE_PICKER removes the outline and restores the cursor", () => {
    send({ type: "ENABLE_PICKER" }, parent);
    send({ type: "DISABLE_PICKER" }, parent);
    expect(outline()).toBeUndefined();
    expect(document.body.style.cursor).toBe("");
    document.getElementById("go")?.click();
    expect(parent.postMessage).not.toHaveBeenCalled();
  });
});
