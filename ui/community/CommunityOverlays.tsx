import { useOverlays } from "../state/overlays";
import { LeaderboardOverlay } from "./LeaderboardOverlay";
import { MatchupDashboard } from "./MatchupDashboard";
import "./community.css";

// The community overlays, drawn while their flags are set.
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
