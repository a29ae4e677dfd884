import { ChampionInfoPopup } from "./ChampionInfoPopup";
import { ChampionNotes } from "./ChampionNotes";
import "./companion.css";

export function CompanionOverlays() {
  return (
    <>
      <ChampionInfoPopup />
      <ChampionNotes />
    </>
  );
}
