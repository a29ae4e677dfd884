import { useEffect, useState } from "react";

import { useCatalogue } from "../champions/catalogue";
import { pageConfig } from "../lib/page-config";
import { Overlay } from "../kit/Overlay";
import { useServices } from "../services/services";
import { storage } from "../storage/local";
import {
  championInfoStore,
  loadChampionDetails,
  useChampionInfo,
  withImportedTips,
} from "./champion-info";

const close = () => championInfoStore.setState({ notesChampion: null });
const kSavedMs = 1500;

function notesHint(name: string): string {
  return [
    `Write your notes for ${name}...`,
    "",
    'Click "Import Tips" to load official Riot tips.',
    "",
    "E.g.",
    "• Rush Heartsteel vs tanks",
    "• Max W second vs poke",
    "• R to disengage not engage",
  ].join("\n");
}

// The player's private notes on one champion, kept in local storage.
function Notes({ name }: { name: string }) {
  const services = useServices();
  const version = useCatalogue((s) => s.version);
  const [note, setNote] = useState(() => storage.champNote.get(name).note);
  const [importing, setImporting] = useState(false);
  const [saved, setSaved] = useState(false);

  useEffect(() => {
    if (!saved) return;
    const timer = services.timers.setTimeout(() => setSaved(false), kSavedMs);
    return () => services.timers.clearTimeout(timer);
  }, [saved, services.timers]);

  // Importing adds the tips to the text; the note is kept only by "Save Note".
  const importTips = async () => {
    const fetcher = services.fetch ?? globalThis.fetch;
    const base = pageConfig().ddragonBaseUrl;
    if (!fetcher || !base || !version) return;
    setImporting(true);
    try {
      const details = await loadChampionDetails(fetcher, base, version, name);
      if (details) setNote((current) => withImportedTips(current, name, details));
    } catch {
      // Without the tips the note stays as it is.
    } finally {
      setImporting(false);
    }
  };

  return (
    <Overlay id="champion-notes" label={`Notes — ${name}`} onDismiss={close}>
      <div className="champ-notes" data-testid="champion-notes">
        <header className="champ-notes-head">
          <h2>📝 Notes — {name}</h2>
          <button type="button" className="icon-button" aria-label="Close" onClick={close}>
            ✕
          </button>
        </header>
        <div className="champ-notes-bar">
          <span className="card-muted">Your private notes</span>
          <button
            type="button"
            className="btn btn-small"
            title="Load official Riot tips into notes"
            disabled={importing}
            onClick={() => void importTips()}
          >
            {importing ? "..." : "⬇ Import Tips"}
          </button>
        </div>
        <textarea
          className="text-field champ-notes-text"
          rows={7}
          aria-label={`Notes for ${name}`}
          placeholder={notesHint(name)}
          value={note}
          onChange={(e) => setNote(e.target.value)}
        />
        <button
          type="button"
          className="btn btn-primary"
          onClick={() => {
            storage.champNote.set(name, note, services.clock());
            setSaved(true);
          }}
        >
          {saved ? "✓ Saved!" : "Save Note"}
        </button>
      </div>
    </Overlay>
  );
}

export function ChampionNotes() {
  const name = useChampionInfo((s) => s.notesChampion);
  return name === null ? null : <Notes key={name} name={name} />;
}
