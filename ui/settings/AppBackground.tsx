import "./settings.css";

// The watermark picture behind the whole window and the veil over it; the picture itself comes
// from the root's --app-bg-* properties (background.ts).
export function AppBackground() {
  return (
    <>
      <div className="app-bg-layer" aria-hidden="true" />
      <div className="app-bg-veil" aria-hidden="true" />
    </>
  );
}
