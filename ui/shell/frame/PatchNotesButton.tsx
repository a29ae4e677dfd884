import { useEffect, useRef, useState } from "react";

import { commands } from "../../bridge";
import { pageConfig } from "../../lib/page-config";
import { useLayer } from "../../kit/layers";
import { kWorkspaceMenuZ } from "../../kit/overlay-order";
import { fetchPatchNotes, type PatchNotes } from "./patch-notes";

export function PatchNotesButton({ fetcher }: { fetcher?: typeof fetch }) {
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const [notes, setNotes] = useState<PatchNotes | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);

  // Read once on the first opening; a failure leaves the popover empty and the next opening
  // tries again. Closing drops a read still under way.
  useEffect(() => {
    if (!open || notes) return;
    let cancelled = false;
    setLoading(true);
    const config = pageConfig();
    fetchPatchNotes(config.ddragonBaseUrl, config.patchNotesBaseUrl, fetcher)
      .then(
        (found) => !cancelled && setNotes(found),
        () => {},
      )
      .finally(() => !cancelled && setLoading(false));
    return () => {
      cancelled = true;
      setLoading(false);
    };
  }, [open, notes, fetcher]);

  // Escape closes the popover, as a press outside does.
  useLayer(kWorkspaceMenuZ, () => setOpen(false), open);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPress);
    return () => document.removeEventListener("pointerdown", onPress);
  }, [open]);

  return (
    <div className="patch-notes" ref={rootRef}>
      <button
        type="button"
        className="btn btn-small btn-ghost"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        Patch Notes
      </button>
      {open && (
        <div className="patch-popover" role="dialog" aria-label="Patch notes">
          <div className="patch-popover-title">Patch {notes ? notes.version : "..."}</div>
          {loading && <div className="patch-popover-muted">Loading...</div>}
          {notes && (
            <>
              <ul className="patch-popover-list">
                {notes.highlights.map((line) => (
                  <li key={line}>
                    <span aria-hidden="true">▸</span> {line}
                  </li>
                ))}
              </ul>
              <button
                type="button"
                className="btn btn-small btn-primary"
                onClick={() => commands.openUrl(notes.articleUrl).catch(() => {})}
              >
                Read full patch notes ↗
              </button>
            </>
          )}
        </div>
      )}
    </div>
  );
}
