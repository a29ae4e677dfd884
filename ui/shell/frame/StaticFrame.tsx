import { renderToStaticMarkup } from "react-dom/server";

import { AppBackground } from "../../settings/AppBackground";
import { TitleBarFrame } from "./TitleBar";

// The window's frame as the page's first render draws it, without anything that depends on state:
// the background layers and the title bar's lockup and window controls. The page's document
// carries it in its root, so the web view paints the frame as soon as the document and style
// sheet are in; the first render replaces it with the same elements, so nothing moves. The mark
// tells a watcher which of the two is on screen.
export function StaticFrame() {
  return (
    <div className="app-frame" data-static-shell="">
      <AppBackground />
      <TitleBarFrame />
    </div>
  );
}

export function staticFrameMarkup(): string {
  return renderToStaticMarkup(<StaticFrame />);
}
