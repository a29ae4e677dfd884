import { useEffect, useRef } from "react";

// The open layers of the page (the floating main area and every overlay) in one stack, so that
// Escape and a press on a backdrop act on the topmost layer only. A layer that cannot be dismissed
// that way still counts: it keeps Escape from reaching the layers under it.

export interface Layer {
  z: number;
  // What Escape does to this layer; null when only the layer's own buttons close it.
  dismiss: (() => void) | null;
}

export interface LayerStack {
  // Registers a layer until the returned function is called.
  push(layer: Layer): () => void;
  isTopmost(layer: Layer): boolean;
}

export function createLayerStack(doc: Document): LayerStack {
  // In opening order; the topmost layer is the last one with the highest z.
  const layers: Layer[] = [];
  const topmost = (): Layer | undefined =>
    layers.reduce<Layer | undefined>((top, l) => (top && top.z > l.z ? top : l), undefined);
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || event.defaultPrevented) return;
    const dismiss = topmost()?.dismiss;
    if (!dismiss) return;
    event.preventDefault();
    dismiss();
  };
  return {
    push(layer) {
      if (layers.length === 0) doc.addEventListener("keydown", onKey);
      layers.push(layer);
      return () => {
        const at = layers.indexOf(layer);
        if (at < 0) return;
        layers.splice(at, 1);
        if (layers.length === 0) doc.removeEventListener("keydown", onKey);
      };
    },
    isTopmost: (layer) => topmost() === layer,
  };
}

// One stack for the page's document, made on first use so that modules importing this one load
// without a document too.
let page: LayerStack | null = null;
function pageLayers(): LayerStack {
  page ??= createLayerStack(document);
  return page;
}

// Keeps the calling component on the stack while it is mounted (and `open`, for a drop-down that
// stays mounted while closed). The returned function tells whether it is the topmost layer right
// now (for backdrop presses).
export function useLayer(z: number, dismiss: (() => void) | undefined, open = true): () => boolean {
  const dismissRef = useRef(dismiss);
  useEffect(() => {
    dismissRef.current = dismiss;
  });
  const layerRef = useRef<Layer | null>(null);
  const dismissable = dismiss !== undefined;
  useEffect(() => {
    if (!open) return;
    const layer: Layer = { z, dismiss: dismissable ? () => dismissRef.current?.() : null };
    layerRef.current = layer;
    const remove = pageLayers().push(layer);
    return () => {
      remove();
      layerRef.current = null;
    };
  }, [z, dismissable, open]);
  return () => layerRef.current !== null && pageLayers().isTopmost(layerRef.current);
}
