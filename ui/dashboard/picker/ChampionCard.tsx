import { memo, useRef, type DragEvent, type RefObject } from "react";

import { catalogueStore, ChampionPortrait } from "../../champions";
import { CardExtras, toggleChampionInfo } from "../../companion";
import { useServices } from "../../services/services";
import { useNearView } from "./near-view";
import { pickerActions, chooseChampion } from "./picker-store";

export type CardBadge = "P1" | "P2" | "P3" | "B1" | "B2" | "B3";

export interface ChampionCardProps {
  name: string;
  badge: CardBadge | null;
  picked: boolean;
  banned: boolean;
  covered: boolean; // the other kind of slot holds it, so the target cannot take it
  draggable: boolean;
  dragged: boolean;
  dropTarget: boolean;
}

// The portrait, drawn once its card has been on screen. Its own component, so that coming on
// screen redraws the picture alone and not the card around it.
function CardArt({ name, card }: { name: string; card: RefObject<HTMLButtonElement | null> }) {
  const onScreen = useNearView(card);
  return onScreen ? <ChampionPortrait name={name} className="cp-card-art" /> : null;
}

// Every prop is a primitive and every handler a module function, so a keystroke in the search
// redraws only the cards whose own state changed.
export const ChampionCard = memo(function ChampionCard(props: ChampionCardProps) {
  const { name, badge, picked, banned, covered, draggable, dragged, dropTarget } = props;
  const services = useServices();
  const ref = useRef<HTMLButtonElement>(null);
  const drag = draggable
    ? {
        draggable: true,
        onDragStart: (e: DragEvent) => {
          e.dataTransfer.effectAllowed = "move";
          e.dataTransfer.setData("text/plain", name);
          pickerActions.startDrag(name);
        },
        onDragOver: (e: DragEvent) => {
          e.preventDefault();
          pickerActions.hover(name);
        },
        onDrop: (e: DragEvent) => {
          e.preventDefault();
          pickerActions.drop(name, catalogueStore.getState().names);
        },
        onDragEnd: () => pickerActions.endDrag(),
      }
    : {};
  return (
    <button
      ref={ref}
      type="button"
      className="cp-card"
      data-picked={picked}
      data-banned={banned}
      data-covered={covered}
      data-dragged={dragged}
      data-drop-target={dropTarget}
      aria-disabled={covered}
      aria-label={badge ? `${name} (${badge})` : name}
      onClick={() => {
        // A covered card cannot be chosen; its details popup opens instead.
        if (covered) toggleChampionInfo(name);
        else chooseChampion(services, name);
      }}
      {...drag}
    >
      <CardArt name={name} card={ref} />
      <span className="cp-card-scrim" aria-hidden="true" />
      {badge && (
        <span className="cp-card-badge" data-badge={badge} aria-hidden="true">
          {badge}
        </span>
      )}
      {banned && (
        <span className="cp-card-ban-mark" aria-hidden="true">
          ✕
        </span>
      )}
      <span className="cp-card-name">{name}</span>
      <CardExtras name={name} />
    </button>
  );
});
