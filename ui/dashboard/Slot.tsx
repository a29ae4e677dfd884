import { memo, useState } from "react";

import { useChampionIconUrl } from "../champions";
import { activeProfile, draftStore, useDraft, type ChoiceSlot } from "../state/draft";
import { isBanSlot, kSlotLabels, toggleSlot, usePicker } from "./picker/picker-store";

function SlotIcon({ champion, ban }: { champion: string; ban: boolean }) {
  const url = useChampionIconUrl(champion);
  const [failedUrl, setFailedUrl] = useState("");
  // An empty slot, or one whose icon failed, shows the mark of its kind.
  const emptyMark = ban ? "🚫" : "⚔";
  return (
    <span className="db-slot-icon" aria-hidden="true">
      {url && failedUrl !== url ? (
        <img
          src={url}
          alt=""
          decoding="async"
          draggable={false}
          onError={() => setFailedUrl(url)}
        />
      ) : (
        <span className="db-slot-empty-mark">{emptyMark}</span>
      )}
      {ban && champion && <span className="db-slot-ban-mark">✕</span>}
    </span>
  );
}

// One pick or ban slot of the draft plan. Clicking it opens the champion picker on it, or closes
// the picker when it already is the target.
export const Slot = memo(function Slot({ slot }: { slot: ChoiceSlot }) {
  const champion = useDraft((s) => activeProfile(s)[slot]);
  const targeted = usePicker((s) => s.target === slot);
  const ban = isBanSlot(slot);
  const label = kSlotLabels[slot];
  let value: string;
  if (champion) value = champion;
  else if (targeted) value = "Click a champion →";
  else value = "+ Choose";
  return (
    <div
      className="db-slot"
      data-kind={ban ? "ban" : "pick"}
      data-filled={champion !== ""}
      data-targeted={targeted}
    >
      <button
        type="button"
        className="db-slot-main"
        aria-label={`${label}: ${champion || "empty"}`}
        aria-pressed={targeted}
        onClick={() => toggleSlot(slot)}
      >
        <SlotIcon champion={champion} ban={ban} />
        <span className="db-slot-text">
          <span className="db-slot-label">{label}</span>
          <span className="db-slot-value" data-empty={champion === ""}>
            {value}
          </span>
        </span>
      </button>
      {champion && (
        <button
          type="button"
          className="db-slot-clear"
          aria-label={`Clear ${label}`}
          onClick={() => draftStore.getState().setChoice(slot, "")}
        >
          ✕
        </button>
      )}
    </div>
  );
});
