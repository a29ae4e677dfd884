import { useServices } from "../services/services";
import { overlayStore } from "../state/overlays";
import { isSignedIn, useSession } from "../state/session";
import {
  analysisStore,
  buildPersonalBanList,
  runMatchAnalysis,
  shownMessage,
  useAnalysis,
} from "./analysis";
import { BanListStatus, BanListThreats, useAnalysisInputs } from "./BanListResult";
import { RiotIdFields } from "./RiotIdFields";

const openSignIn = () => overlayStore.getState().open("signIn");

export function SmartBansCard() {
  const services = useServices();
  const signedIn = useSession((s) => isSignedIn(s.session));
  const running = useAnalysis((s) => s.banListRunning);
  return (
    <section className="card" aria-labelledby="smart-bans-heading">
      <header className="card-header">
        <h3 id="smart-bans-heading">Smart Bans</h3>
      </header>
      <div className="tools-card-lead">Build your personal ban list</div>
      <p className="card-muted">
        Find the champions you lose against most across your recent match history.
      </p>
      {signedIn ? (
        <button
          type="button"
          className="btn btn-primary tools-card-action"
          disabled={running}
          onClick={() => void buildPersonalBanList(services)}
        >
          {running ? "Analyzing..." : "Analyze Smart Bans"}
        </button>
      ) : (
        <button type="button" className="btn tools-card-action" onClick={openSignIn}>
          Sign in for Smart Bans
        </button>
      )}
      {signedIn && (
        <div className="tools-card-result">
          <BanListStatus />
          <BanListThreats />
        </div>
      )}
    </section>
  );
}

function TopThreatsPopover() {
  const running = useAnalysis((s) => s.analysisRunning);
  const threats = useAnalysis((s) => s.topThreats);
  return (
    <div className="threats-popover" role="dialog" aria-label="Top Threats">
      <header className="threats-popover-head">
        <span>⚔ Top Threats</span>
        <button
          type="button"
          className="icon-button"
          aria-label="Close"
          onClick={() => analysisStore.setState({ popoverOpen: false })}
        >
          ✕
        </button>
      </header>
      {running ? (
        <p className="card-muted">Analyzing...</p>
      ) : threats.length === 0 ? (
        <p className="card-muted">No data — enter your Riot ID and try again.</p>
      ) : (
        <>
          <div className="threats-popover-caption">Champions you lose to most</div>
          <ol className="threats-popover-list">
            {threats.map((t, i) => {
              const percent = Math.round(t.winRate * 100);
              const edge = percent < 40 ? "red" : percent < 50 ? "orange" : "muted";
              return (
                <li key={t.champion} className="threats-popover-row" data-edge={edge}>
                  <span className="threats-popover-rank">{i + 1}</span>
                  <span className="threats-popover-name">{t.champion}</span>
                  <span className="threats-popover-detail" data-good={percent >= 50}>
                    {percent}% WR · {t.games}g
                  </span>
                </li>
              );
            })}
          </ol>
        </>
      )}
    </div>
  );
}

export function MatchAnalysisCard() {
  const services = useServices();
  const signedIn = useSession((s) => isSignedIn(s.session));
  const running = useAnalysis((s) => s.analysisRunning);
  const analyzed = useAnalysis((s) => Object.keys(s.winRates).length > 0);
  const popoverOpen = useAnalysis((s) => s.popoverOpen);
  const error = shownMessage(
    useAnalysis((s) => s.analysisError),
    useAnalysisInputs(),
  );
  return (
    <section className="card" aria-labelledby="match-analysis-heading">
      <header className="card-header">
        <h3 id="match-analysis-heading">Match Analysis</h3>
      </header>
      {signedIn ? (
        <>
          <label className="tools-card-label">Your Riot ID — for match analysis</label>
          <RiotIdFields namePlaceholder="e.g. zephyrix2" label="Match analysis Riot ID" />
          <div>
            <button
              type="button"
              className="btn btn-primary tools-card-action"
              disabled={running}
              onClick={() => void runMatchAnalysis(services)}
            >
              {running ? "⏳" : analyzed ? "✓ Analyzed" : "📊 Analyze"}
            </button>
            {popoverOpen && <TopThreatsPopover />}
          </div>
          <button
            type="button"
            className="btn btn-ghost tools-card-action"
            onClick={() => overlayStore.getState().open("matchupDashboard")}
          >
            Open matchup dashboard
          </button>
        </>
      ) : (
        <button type="button" className="btn tools-card-action" onClick={openSignIn}>
          Sign in to Analyze
        </button>
      )}
      {error && (
        <p className="tools-card-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
