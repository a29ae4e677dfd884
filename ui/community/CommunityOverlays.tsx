import { lazyView } from "../kit/lazy-view";
import { useOverlays } from "../state/overlays";
import "./community.css";

const LeaderboardOverlay = lazyView(() => import("./LeaderboardOverlay"), "LeaderboardOverlay");
const MatchupDashboard = lazyView(() => import("./MatchupDashboard"), "MatchupDashboard");

// The community overlays, drawn while their flags are set; the code of each loads the first time
// it is opened.
export function CommunityOverlays() {
  const leaderboard = useOverlays((s) => s.leaderboard);
  const matchup = useOverlays((s) => s.matchupDashboard);
  return (
    <>
      {leaderboard && <LeaderboardOverlay />}
      {matchup && <MatchupDashboard />}
    </>
  );
}
