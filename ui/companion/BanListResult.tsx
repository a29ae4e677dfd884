import { ChampionPortrait } from "../champions/ChampionPortrait";
import { useServices } from "../services/services";
import { useApp } from "../state/app";
import { activeProfile, useDraft } from "../state/draft";
import { acceptThreat, shownMessage, useAnalysis, type AnalysisInputs } from "./analysis";
import { isProblemMessage, threatStrength, winRateTone } from "./suggestions";

const kToneColour = { red: "var(--red-accent)", orange: "#f0883e", muted: "var(--text-muted)" };

// What the analyses' refusals depend on, as the player has it now.
export function useAnalysisInputs(): AnalysisInputs {
  const riotName = useApp((s) => s.riotName);
  const hasPick = useDraft((s) => {
    const plan = activeProfile(s);
    return plan.pick_champ !== "" || plan.pick_backup !== "";
  });
  return { riotName, hasPick };
}

// The personal ban list's status line, shown beside every button that builds the list (the
// Automation tab's card, the Smart Bans card, the matchup dashboard), so the answer appears where
// the player asked for it.
export function BanListStatus() {
  const message = shownMessage(
    useAnalysis((s) => s.banListMessage),
    useAnalysisInputs(),
  );
  if (!message) return null;
  return (
    <p
      className="ban-list-status"
      data-problem={isProblemMessage(message)}
      role="status"
      data-testid="ban-list-status"
    >
      {message}
    </p>
  );
}

// The first three personal threats, each a button that puts the champion into a ban slot.
export function BanListThreats() {
  const services = useServices();
  const threats = useAnalysis((s) => s.threats);
  const gamesAnalyzed = useAnalysis((s) => s.gamesAnalyzed);
  if (threats.length === 0) return null;
  return (
    <div className="ban-list-threats">
      <div className="ban-list-caption">Top threats from {gamesAnalyzed} games - click to ban</div>
      {threats.slice(0, 3).map((threat) => {
        const percent = Math.round(threat.win_rate * 100);
        return (
          <button
            key={threat.champion}
            type="button"
            className="threat-row"
            title={threat.reason}
            data-testid="threat-row"
            onClick={() => acceptThreat(services, threat.champion)}
          >
            <ChampionPortrait name={threat.champion} className="threat-icon" />
            <span className="threat-text">
              <span className="threat-name">{threat.champion}</span>
              <span className="threat-detail">
                {threat.losses}/{threat.games_vs} losses - {threatStrength(threat.games_vs)}
              </span>
            </span>
            <span className="threat-rate" style={{ color: kToneColour[winRateTone(percent)] }}>
              {percent}%
            </span>
          </button>
        );
      })}
    </div>
  );
}
