import { useServices } from "../services/services";
import { isSignedIn, useSession } from "../state/session";
import { openLeaderboard } from "./open-screens";
import "./community.css";

// The title bar's way to the leaderboard, for signed-in users.
export function TrophyButton() {
  const services = useServices();
  const signedIn = useSession((s) => isSignedIn(s.session));
  if (!signedIn) return null;
  return (
    <button
      type="button"
      className="trophy-button"
      title="Leaderboard"
      aria-label="Leaderboard"
      onClick={() => openLeaderboard(services)}
    >
      🏆
    </button>
  );
}
