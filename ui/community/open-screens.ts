import type { Services } from "../services/services";
import { overlayStore } from "../state/overlays";
import { isSignedIn, sessionStore } from "../state/session";
import { leaderboardStore, loadLeaderboard } from "./leaderboard";

const signedIn = () => isSignedIn(sessionStore.getState().session);

// What the sign-in dialog tells a guest who asked for a screen that needs an account.
export const kLeaderboardSignInReason =
  "Sign in to see the leaderboard and compare your rank with friends.";
export const kMatchupSignInReason =
  "Sign in to see your matchup dashboard: your ranks, recent form and personal ban list.";

// Opens the leaderboard, loading it when its list is still empty; guests get the sign-in dialog.
export function openLeaderboard(services: Pick<Services, "commands">): void {
  if (!signedIn()) {
    overlayStore.getState().openSignIn(kLeaderboardSignInReason);
    return;
  }
  overlayStore.getState().open("leaderboard");
  if (leaderboardStore.getState().entries.length === 0) void loadLeaderboard(services);
}

export function openMatchupDashboard(): void {
  if (signedIn()) overlayStore.getState().open("matchupDashboard");
  else overlayStore.getState().openSignIn(kMatchupSignInReason);
}
