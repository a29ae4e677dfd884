// Imports run in order: the event receiver first, so events the shell pushes during start-up
// find it before anything else is evaluated.
import "./bridge/receive";
import "./theme/global.css";

import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";

import { pageConfig } from "./lib/page-config";
import { paintBackground } from "./settings";
import { installDevBridge } from "./shell/app/dev-bridge";
import { App } from "./shell/app/App";
import { preloadPicker } from "./shell/app/views";
import { storage } from "./storage/local";
import { applyTheme } from "./theme/apply";
import { applyUiFont } from "./theme/fonts";
import { pauseMotionWhileHidden } from "./theme/motion";
import { keepRootStyle } from "./theme/root-style";

// The document's own script has put the last run's theme back on the root for the static frame;
// the stored theme and background are put on the root again here (the first run has none there
// yet), before boot restores the stores, and what the root carries is kept for the next start.
const documentRoot = document.documentElement;
applyTheme(documentRoot, storage.theme.get());
paintBackground(documentRoot, storage.background.get(), pageConfig().ddragonBaseUrl);
// The interface font found last run is back as well; looking again, a canvas measurement, waits
// until the first frame is drawn and changes it only when the installed faces have changed.
if (documentRoot.style.getPropertyValue("--font-ui") === "") applyUiFont(documentRoot);
else requestAnimationFrame(() => setTimeout(() => applyUiFont(documentRoot)));
keepRootStyle(documentRoot);
pauseMotionWhileHidden(document);
installDevBridge(window);

// The first render runs to its end here, its effects (boot, which restores the stored state)
// included, so the first frame the web view draws after the static one holds the page as it
// stays, laid out once, rather than the defaults first. It replaces the static frame.
function renderApp() {
  const root = createRoot(document.getElementById("root") as HTMLElement);
  flushSync(() =>
    root.render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  );
}

declare global {
  interface Window {
    __brisvaneFramePainted?: Promise<void>;
    __brisvaneStyleSheet?: Promise<void>;
  }
}

// The built document asks for the bundle only once the static frame has been painted; the page run
// from the development server loads it as an ordinary module, which may run before the document
// has been read to its end or the frame painted. Either way the first render waits for that paint
// rather than replace the frame unseen. The built document carries only the frame's rules and
// asks for the whole style sheet beside the bundle: the first render waits for it too, so the
// interface is never drawn unstyled (the development server's styles come with the modules).
function renderAfterStaticFrame() {
  const ready = () => window.__brisvaneStyleSheet ?? Promise.resolve();
  (window.__brisvaneFramePainted ?? Promise.resolve()).then(ready).then(renderApp, renderApp);
}
if (document.readyState === "loading") {
  document.addEventListener("DOMContentLoaded", renderAfterStaticFrame, { once: true });
} else {
  renderAfterStaticFrame();
}

// Once the page has settled; a failed load is tried again when the picker is opened.
const kPreloadPickerAfterMs = 3000;
setTimeout(() => preloadPicker().catch(() => {}), kPreloadPickerAfterMs);
