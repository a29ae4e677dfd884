import { ChampionPortrait } from "../champions/ChampionPortrait";
import { useServices } from "../services/services";
import { activeProfile, useDraft } from "../state/draft";
import { isSignedIn, useSession } from "../state/session";
import { acceptThreat, buildPersonalBanList, useAnalysis } from "./analysis";
import { RiotIdFields } from "./RiotIdFields";
import { isProblemMessage, threatStrength, winRateTone } from "./suggestions";

const kToneColour = { red: "var(--red-accent)", orange: "#f0883e", muted: "var(--text-muted)" };

// The Automation tab's card for signed-in players: the bans their own match history calls for.
export function PersonalBanListCard() {
  const services = useServices();
  const signedIn = useSession((s) => isSignedIn(s.session));
  const hasPick = useDraft((s) => {
    const plan = activeProfile(s);
    return plan.pick_champ !== "" || plan.pick_backup !== "";
  });
  const threats = useAnalysis((s) => s.threats);
  const gamesAnalyzed = useAnalysis((s) => s.gamesAnalyzed);
  const message = useAnalysis((s) => s.banListMessage);
  const running = useAnalysis((s) => s.banListRunning);
  if (!signedIn) return null;

  return (
    <section className="db-card ban-list-card" aria-labelledby="personal-ban-list">
      <header className="db-card-header">
        <h3 className="db-card-title" id="personal-ban-list">
          Personal Ban List
        </h3>
        <span className="card-tag">your matchups</span>
      </header>
      <RiotIdFields namePlaceholder="Riot name or Name#Tag" label="Riot ID" />
      <button
        type="button"
        className="btn btn-primary ban-list-build"
        data-dimmed={!hasPick}
        disabled={running}
        onClick={() => void buildPersonalBanList(services)}
      >
        {running ? "Analyzing..." : "Build My Ban List"}
      </button>
      {message && (
        <p
          className="ban-list-status"
          data-problem={isProblemMessage(message)}
          role="status"
          data-testid="ban-list-status"
        >
          {message}
        </p>
      )}
      {threats.length > 0 && (
        <div className="ban-list-threats">
          <div className="ban-list-caption">
            Top threats from {gamesAnalyzed} games - click to ban
          </div>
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
      )}
    </section>
  );
}
