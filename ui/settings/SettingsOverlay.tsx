import type { ReactNode } from "react";

import { Overlay } from "../kit/Overlay";
import { overlayStore, useOverlays } from "../state/overlays";
import { SettingsPanel } from "./lazy-panel";

export function SettingsOverlay({ dataSectionExtras }: { dataSectionExtras?: ReactNode }) {
  const open = useOverlays((s) => s.settings);
  if (!open) return null;
  const close = () => overlayStore.getState().close("settings");
  return (
    <Overlay id="settings" label="Settings" onDismiss={close}>
      <div className="st-overlay-body">
        <SettingsPanel onClose={close} dataSectionExtras={dataSectionExtras} />
      </div>
    </Overlay>
  );
}
