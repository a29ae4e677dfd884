// Live styling during development, independent of the application: a page that embeds this one
// in a frame can inject a style sheet and pick elements. Only the parent window is listened to.
export const kLiveCssId = "__ide_live_css__";

interface PickedElement {
  tag: string;
  classes: string;
  text: string;
  id: string;
}

export function describeElement(element: Element): PickedElement {
  const classes = element.getAttribute("class") ?? "";
  return {
    tag: element.tagName.toLowerCase(),
    classes,
    text: (element.textContent ?? "").trim().slice(0, 80),
    id: element.id ?? "",
  };
}

export function installDevBridge(win: Window): () => void {
  const doc = win.document;
  const style = doc.createElement("style");
  style.id = kLiveCssId;
  doc.head.appendChild(style);

  let box: HTMLDivElement | null = null;
  let savedCursor = "";
  let replyOrigin = "*";

  // The page's own Element constructor: the dev bridge may be installed into another window.
  const ElementType = (win as unknown as typeof globalThis).Element;
  const follow = (event: MouseEvent) => {
    const target = event.target;
    if (!box || !(target instanceof ElementType) || target === box) return;
    const r = target.getBoundingClientRect();
    Object.assign(box.style, {
      top: `${r.top}px`,
      left: `${r.left}px`,
      width: `${r.width}px`,
      height: `${r.height}px`,
    });
  };
  const pick = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const target = event.target;
    if (target instanceof ElementType) {
      win.parent.postMessage(
        { type: "ELEMENT_PICKED", element: describeElement(target) },
        replyOrigin,
      );
    }
    stopPicking();
  };
  const startPicking = () => {
    if (box) return;
    box = doc.createElement("div");
    Object.assign(box.style, {
      position: "fixed",
      border: "2px solid #C89B3C",
      background: "rgba(200,155,60,0.1)",
      borderRadius: "3px",
      zIndex: "2147483647",
      pointerEvents: "none",
      transition: "all 0.1s",
    });
    doc.body.appendChild(box);
    savedCursor = doc.body.style.cursor;
    doc.body.style.cursor = "crosshair";
    doc.addEventListener("mousemove", follow, true);
    doc.addEventListener("click", pick, true);
  };
  const stopPicking = () => {
    if (!box) return;
    box.remove();
    box = null;
    doc.body.style.cursor = savedCursor;
    doc.removeEventListener("mousemove", follow, true);
    doc.removeEventListener("click", pick, true);
  };

  const onMessage = (event: MessageEvent) => {
    // A page not embedded in a frame is its own parent; then nobody may drive it.
    if (win.parent === win || event.source !== win.parent) return;
    const data = event.data as { type?: unknown; css?: unknown } | null;
    switch (data?.type) {
      case "INJECT_CSS":
        style.textContent = typeof data.css === "string" ? data.css : "";
        break;
      case "ENABLE_PICKER":
        // The answer goes back only to the origin that asked for it.
        replyOrigin = event.origin && event.origin !== "null" ? event.origin : "*";
        startPicking();
        break;
      case "DISABLE_PICKER":
        stopPicking();
        break;
    }
  };
  win.addEventListener("message", onMessage);
  return () => {
    win.removeEventListener("message", onMessage);
    stopPicking();
    style.remove();
  };
}
