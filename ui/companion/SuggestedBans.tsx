import { useMemo, useRef } from "react";

import { ChampionPortrait } from "../champions/ChampionPortrait";
import { useServices } from "../services/services";
import { activeProfile, queueAt, useDraft } from "../state/draft";
import { acceptChip, useAnalysis } from "./analysis";
import { counterSuggestions, reasonLine } from "./suggestions";

// The counter chips over the ban slots: up to three bans against the planned pick, each with
// the reason it is offered. Hidden when there is nothing to suggest.
export function SuggestedBans() {
  const services = useServices();
  const pick = useDraft((s) => activeProfile(s).pick_champ);
  const backupPick = useDraft((s) => activeProfile(s).pick_backup);
  const ban = useDraft((s) => activeProfile(s).ban_champ);
  const backupBan = useDraft((s) => activeProfile(s).ban_backup);
  const thirdBan = useDraft((s) => activeProfile(s).ban_third);
  const queueHasBans = useDraft((s) => queueAt(s.gameModeIdx).hasBans);
  const threats = useAnalysis((s) => s.threats);
  const previous = useRef<string[]>([]);

  // A pure table lookup, redone only when one of its five inputs changes.
  const chips = useMemo(() => {
    previous.current = counterSuggestions(
      { pick, backupPick, ban, backupBan, queueHasBans },
      previous.current,
    );
    return previous.current;
  }, [pick, backupPick, ban, backupBan, queueHasBans]);

  if (chips.length === 0) return null;
  const pickLabel = pick || backupPick;
  const reasons = { threats, counters: chips, pickLabel, bans: [ban, backupBan, thirdBan] };
  return (
    <div className="ban-chips" data-testid="suggested-bans">
      <div className="ban-chips-line">Suggested bans vs {pickLabel}</div>
      <div className="ban-chips-row">
        {chips.map((champion) => {
          const reason = reasonLine(champion, reasons);
          return (
            <button
              key={champion}
              type="button"
              className="ban-chip"
              title={reason}
              aria-label={`Ban ${champion}`}
              onClick={() => acceptChip(services, champion, reason)}
            >
              <ChampionPortrait name={champion} className="ban-chip-icon" />
              <span className="ban-chip-text">
                <span className="ban-chip-name">{champion.split(" ")[0]}</span>
                <span className="ban-chip-reason">{reason}</span>
              </span>
            </button>
          );
        })}
      </div>
    </div>
  );
}
