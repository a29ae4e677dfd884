import { Overlay } from "../kit/Overlay";
import { useApp } from "../state/app";
import { useOverlays } from "../state/overlays";
import { announcementOnShow } from "./announcement";
import { dismissAnnouncement } from "./runtime";

// The operators' message is text: React escapes it, and the card keeps its line breaks by style.
export function AnnouncementCard() {
  const { shown, text } = useApp((s) => s.announcement);
  const bootReady = useApp((s) => s.bootReady);
  const view = useApp((s) => s.view);
  const signInOpen = useOverlays((s) => s.signIn);
  if (!announcementOnShow({ shown, text, bootReady, signInOpen, view })) return null;
  return (
    <Overlay id="announcement" label="Announcement">
      <div className="announcement">
        <div className="announcement-icon" aria-hidden="true">
          📢
        </div>
        <h2 className="eyebrow announcement-heading">ANNOUNCEMENT</h2>
        <p className="announcement-text">{text}</p>
        <div className="dialog-actions">
          <button type="button" className="btn btn-primary" onClick={dismissAnnouncement}>
            OK
          </button>
        </div>
      </div>
    </Overlay>
  );
}
