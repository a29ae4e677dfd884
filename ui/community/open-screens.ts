import type { Services } from "../services/services";
import { overlayStore } from "../state/overlays";
import { isSignedIn, sessionStore } from "../state/session";
import { leaderboardStore, loadLeaderboard } from "./leaderboard";

const signedIn = () => isSignedIn(sessionStore.getState().session);

// Opens the leaderboard, loading it when its list is still empty; guests get the sign-in dialog.
export function openLeaderboard(services: Pick<Services, "commands">): void {
  if (!signedIn()) {
    overlayStore.getState().open("signIn");
    return;
  }
  overlayStore.getState().open("leaderboard");
  if (leaderboardStore.getState().entries.length === 0) void loadLeaderboard(services);
}

export function openMatchupDashboard(): void {
  overlayStore.getState().open(signedIn() ? "matchupDashboard" : "signIn");
}
