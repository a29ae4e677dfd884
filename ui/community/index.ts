export { CommunityOverlays } from "./CommunityOverlays";
export { ProfileButton } from "./ProfileButton";
export { ProfileLeaderboardCard, RiotProfileCard } from "./ProfileCards";
export { TrophyButton } from "./TrophyButton";
