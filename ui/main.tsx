// Imports run in order: the event receiver first, so events the shell pushes during start-up
// find it before anything else is evaluated.
import "./bridge/receive";
import "./theme/global.css";

import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";

import { pageConfig } from "./lib/page-config";
import { applyBackground, storedBackground } from "./settings/background";
import { installDevBridge } from "./shell/dev-bridge";
import { App } from "./shell/App";
import { preloadPicker } from "./shell/views";
import { storage } from "./storage/local";
import { applyTheme } from "./theme/apply";
import { applyUiFont } from "./theme/fonts";

// The stored theme is on the root before React renders, so the first paint is already themed.
applyTheme(document.documentElement, storage.theme.get());
applyUiFont(document.documentElement);
applyBackground(document.documentElement, storedBackground(), pageConfig().ddragonBaseUrl);
installDevBridge(window);

// The first render runs to its end here, its effects (boot, which restores the stored state)
// included, so the first frame the web view draws holds the page as it stays, laid out once,
// rather than an empty root and then the defaults.
const root = createRoot(document.getElementById("root") as HTMLElement);
flushSync(() =>
  root.render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);

// Once the page has settled; a failed load is tried again when the picker is opened.
const kPreloadPickerAfterMs = 3000;
setTimeout(() => preloadPicker().catch(() => {}), kPreloadPickerAfterMs);
