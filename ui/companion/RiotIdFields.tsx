import type { ClipboardEvent } from "react";

import { appStore, useApp } from "../state/app";
import { splitRiotId } from "./suggestions";

// The Riot name and tag used for match analysis. Pasting "Name#Tag" into the name field splits
// it into both fields instead of inserting it.
export function RiotIdFields({
  namePlaceholder,
  label,
}: {
  namePlaceholder: string;
  label: string;
}) {
  const riotName = useApp((s) => s.riotName);
  const riotTag = useApp((s) => s.riotTag);
  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    const text = event.clipboardData.getData("text");
    if (!text.includes("#")) return;
    const parts = splitRiotId(text);
    if (!parts) return;
    event.preventDefault();
    appStore.getState().setRiotId(parts);
  };
  return (
    <div className="riot-id-fields">
      <input
        className="text-field"
        aria-label={`${label} name`}
        placeholder={namePlaceholder}
        value={riotName}
        onChange={(e) => appStore.getState().setRiotId({ name: e.target.value })}
        onPaste={onPaste}
      />
      <input
        className="text-field riot-id-tag"
        aria-label={`${label} tag`}
        placeholder="NA1"
        value={riotTag}
        onChange={(e) => appStore.getState().setRiotId({ tag: e.target.value })}
      />
    </div>
  );
}
