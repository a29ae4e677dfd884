import { onRiotKeyUpdated } from "../lib/riot-key-updated";
import type { Services } from "../services/services";
import { appStore } from "../state/app";
import { overlayStore } from "../state/overlays";
import { isSignedIn, sessionStore } from "../state/session";
import { leaderboardStore, loadLeaderboard } from "./leaderboard";

// The leaderboard's page-lifetime work: the open list reloaded on a new Riot key and on a change
// of region, and the list of another account (or none) started empty.
export function startCommunity(services: Services): () => void {
  const onKeyUpdated = () => {
    if (overlayStore.getState().leaderboard && isSignedIn(sessionStore.getState().session)) {
      void loadLeaderboard(services);
    }
  };
  const stopKeyUpdated = onRiotKeyUpdated(onKeyUpdated);

  // A change of the leaderboard region while the leaderboard is open reloads it at once.
  const stopRegion = appStore.subscribe((state, previous) => {
    if (state.selfRegion === previous.selfRegion) return;
    if (overlayStore.getState().leaderboard) void loadLeaderboard(services);
  });

  // The leaderboard is the signed-in account's friends: another account (or none) starts empty,
  // so it loads its own list at the next opening.
  const stopAccount = sessionStore.subscribe((state, previous) => {
    if (state.session.uid === previous.session.uid) return;
    leaderboardStore.setState({ entries: [], message: "", addText: "" });
  });

  return () => {
    stopAccount();
    stopKeyUpdated();
    stopRegion();
    leaderboardStore.setState({ loading: false });
  };
}
