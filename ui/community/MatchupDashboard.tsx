import { BanListStatus, buildPersonalBanList, useAnalysis } from "../companion";
import { rankText } from "../lib/rank-text";
import { Overlay } from "../kit/Overlay";
import { useServices } from "../services/services";
import { useApp } from "../state/app";
import { useLcu } from "../state/lcu";
import { overlayStore } from "../state/overlays";
import { percentOf } from "./profile-texts";

const close = () => overlayStore.getState().close("matchupDashboard");

// The profile joined with the personal ban list: ranks, recent form and the champions the player
// loses to most.
export function MatchupDashboard() {
  const services = useServices();
  const profile = useLcu((s) => s.riotProfile);
  const riotName = useApp((s) => s.riotName);
  const riotTag = useApp((s) => s.riotTag);
  const threats = useAnalysis((s) => s.threats);
  const gamesAnalyzed = useAnalysis((s) => s.gamesAnalyzed);
  const running = useAnalysis((s) => s.banListRunning);
  const title = profile ? profile.display_name || profile.game_name : `${riotName}#${riotTag}`;
  const noClient = "League Client required";

  return (
    <Overlay id="matchup-dashboard" label="Matchup dashboard" onDismiss={close}>
      <div className="matchup" data-testid="matchup-dashboard">
        <header className="matchup-head">
          <div>
            <div className="eyebrow">Matchup dashboard</div>
            <h2>{title}</h2>
          </div>
          <button type="button" className="icon-button" aria-label="Close" onClick={close}>
            ×
          </button>
        </header>
        <dl className="matchup-figures">
          <div>
            <dt>Solo / Duo</dt>
            <dd>{profile ? rankText(profile.solo) : noClient}</dd>
          </div>
          <div>
            <dt>Ranked Flex</dt>
            <dd>{profile ? rankText(profile.flex) : noClient}</dd>
          </div>
          <div>
            <dt>Analyzed</dt>
            <dd>{gamesAnalyzed} games</dd>
          </div>
        </dl>
        <section className="matchup-section" aria-label="Recent form">
          <h3>Recent form</h3>
          {profile && profile.recent_champions.length > 0 ? (
            <>
              <div className="matchup-form">
                {profile.recent_wins}W {profile.recent_losses}L
              </div>
              <div className="card-muted">Most played in the latest 20 games</div>
              <ul className="matchup-list">
                {profile.recent_champions.map((c) => (
                  <li key={c.name}>
                    <span>{c.name}</span>
                    <span className="card-muted">{c.games} games</span>
                    <span>{percentOf(c.wins, c.games)}% WR</span>
                  </li>
                ))}
              </ul>
            </>
          ) : (
            <p className="card-muted">No recent League history available</p>
          )}
        </section>
        <section className="matchup-section" aria-label="Personal ban list">
          <h3>Personal ban list</h3>
          {threats.length > 0 ? (
            <ol className="matchup-list">
              {threats.map((t, i) => (
                <li key={t.champion}>
                  <span className="matchup-rank">{i + 1}</span>
                  <span>{t.champion}</span>
                  <span className="card-muted">
                    {t.losses}/{t.games_vs} losses
                  </span>
                  <span>{Math.round(t.win_rate * 100)}% WR</span>
                </li>
              ))}
            </ol>
          ) : (
            <p className="card-muted">Analyze your selected picks to build this dashboard.</p>
          )}
        </section>
        <BanListStatus />
        <button
          type="button"
          className="btn btn-primary"
          disabled={running}
          onClick={() => void buildPersonalBanList(services)}
        >
          Refresh matchup analysis
        </button>
      </div>
    </Overlay>
  );
}
