import type { MouseEvent } from "react";

import { useAnalysis } from "./analysis";
import { toggleChampionInfo } from "./champion-info";

// What the companion adds to a champion card of the picker: the win-rate badge from the last
// match analysis and the info button. The info control sits inside the card's own button, so it
// is not a second button element; its press stays its own and does not choose the champion.
export function CardExtras({ name }: { name: string }) {
  const rate = useAnalysis((s) => (Object.hasOwn(s.winRates, name) ? s.winRates[name] : undefined));
  const percent = rate && rate.games > 0 ? Math.round((rate.wins / rate.games) * 100) : null;
  const onInfo = (event: MouseEvent) => {
    event.stopPropagation();
    toggleChampionInfo(name);
  };
  return (
    <>
      {percent !== null && (
        <span className="cp-card-winrate" data-good={percent >= 50}>
          {percent}%
        </span>
      )}
      <span
        role="button"
        className="cp-card-info"
        title={`${name} details, abilities, notes`}
        aria-label={`${name} details, abilities, notes`}
        onClick={onInfo}
      >
        i
      </span>
    </>
  );
}
