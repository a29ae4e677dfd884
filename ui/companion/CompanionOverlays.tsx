import { lazyView } from "../kit/lazy-view";
import { useChampionInfo } from "./champion-info";
import "./companion.css";

// Both open from the picker's cards; their code loads the first time one is opened.
const ChampionInfoPopup = lazyView(() => import("./ChampionInfoPopup"), "ChampionInfoPopup");
const ChampionNotes = lazyView(() => import("./ChampionNotes"), "ChampionNotes");

export function CompanionOverlays() {
  const info = useChampionInfo((s) => s.infoChampion !== null);
  const notes = useChampionInfo((s) => s.notesChampion !== null);
  return (
    <>
      {info && <ChampionInfoPopup />}
      {notes && <ChampionNotes />}
    </>
  );
}
