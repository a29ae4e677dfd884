export { CommunityOverlays } from "./CommunityOverlays";
export { ProfileButton } from "./ProfileButton";
export { TrophyButton } from "./TrophyButton";
