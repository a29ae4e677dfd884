import { useServices } from "../services/services";
import { isSignedIn, useSession } from "../state/session";
import { buildPersonalBanList, useAnalysis } from "./analysis";
import { BanListStatus, BanListThreats, useAnalysisInputs } from "./BanListResult";
import { RiotIdFields } from "./RiotIdFields";

// The Automation tab's card for signed-in players: the bans their own match history calls for.
export function PersonalBanListCard() {
  const services = useServices();
  const signedIn = useSession((s) => isSignedIn(s.session));
  const { hasPick } = useAnalysisInputs();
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
      <BanListStatus />
      <BanListThreats />
    </section>
  );
}
