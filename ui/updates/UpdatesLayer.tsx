import { AnnouncementCard } from "./AnnouncementCard";
import { ForcedUpdateLock } from "./ForcedUpdateLock";
import { ReleaseNotesDialog } from "./ReleaseNotesDialog";
import { UpdateBar } from "./UpdateBar";
import "./updates.css";

// Everything of updates the frame shows by itself: the bar, the notes, the lock, the announcement.
export function UpdatesLayer() {
  return (
    <>
      <UpdateBar />
      <ReleaseNotesDialog />
      <ForcedUpdateLock />
      <AnnouncementCard />
    </>
  );
}
