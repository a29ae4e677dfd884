import type { ComponentProps } from "react";

import { lazyView } from "../kit/lazy-view";
import type { SettingsPanel as LoadedPanel } from "./SettingsPanel";

// The settings panel, shown in the settings tab and in the settings overlay, neither of them open
// at start: its code loads the first time either is opened.
export const SettingsPanel = lazyView<"SettingsPanel", ComponentProps<typeof LoadedPanel>>(
  () => import("./SettingsPanel"),
  "SettingsPanel",
);
