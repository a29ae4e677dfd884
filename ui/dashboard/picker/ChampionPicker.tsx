import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";

import { useCatalogue, usePreloadPortraits } from "../../champions";
import { useLayer } from "../../kit/layers";
import { kMainAreaZ } from "../../kit/overlay-order";
import { activeProfile, useDraft, type ChoiceSlot } from "../../state/draft";
import { isSignedIn, useSession } from "../../state/session";
import { choicesOf } from "../start-rules";
import { cardState } from "./card-state";
import { ChampionCard } from "./ChampionCard";
import { kClassButtons } from "./champion-classes";
import { gridCells } from "./grid-order";
import { createNearViewWatcher, NearViewContext } from "./near-view";
import {
  closePicker,
  isBanSlot,
  kSlotLabels,
  pickerActions,
  pickerStore,
  takeKeysTypedSinceOpening,
  usePicker,
  usePickerTarget,
} from "./picker-store";
import "./ChampionPicker.css";

export const kSearchFocusDelayMs = 50;

function Toolbar({ target }: { target: ChoiceSlot }) {
  const search = usePicker((s) => s.search);
  const classFilter = usePicker((s) => s.classFilter);
  const sortMode = usePicker((s) => s.sortMode);
  const searchRef = useRef<HTMLInputElement>(null);

  // The field takes the focus once the panel has risen into place, with what was typed meanwhile.
  useEffect(() => {
    const timer = setTimeout(() => {
      const typed = takeKeysTypedSinceOpening();
      if (typed !== "") pickerActions.setSearch(pickerStore.getState().search + typed);
      searchRef.current?.focus();
    }, kSearchFocusDelayMs);
    return () => clearTimeout(timer);
  }, []);

  return (
    <div className="cp-toolbar">
      <div className="cp-toolbar-row">
        <button
          type="button"
          className="cp-close"
          aria-label="Close champion picker"
          onClick={closePicker}
        >
          ×
        </button>
        <div className="cp-banner" data-kind={isBanSlot(target) ? "ban" : "pick"}>
          {kSlotLabels[target]} - Click a champion
        </div>
        <div className="cp-sort" role="group" aria-label="Sort">
          <button
            type="button"
            aria-pressed={sortMode === "alpha"}
            onClick={() => pickerActions.setSortMode("alpha")}
          >
            A–Z
          </button>
          <button
            type="button"
            aria-pressed={sortMode === "role"}
            onClick={() => pickerActions.setSortMode("role")}
          >
            Role
          </button>
        </div>
      </div>
      <div className="cp-toolbar-row">
        <div className="cp-classes" role="group" aria-label="Champion classes">
          {kClassButtons.map((c) => (
            <button
              key={c.key}
              type="button"
              className="cp-class"
              aria-pressed={classFilter === c.key}
              onClick={() => pickerActions.toggleClass(c.key)}
            >
              <span aria-hidden="true">{c.emoji}</span> {c.label}
            </button>
          ))}
        </div>
        <div className="cp-search">
          <input
            ref={searchRef}
            type="search"
            className="cp-search-input"
            placeholder="Search..."
            aria-label="Search champions"
            value={search}
            onChange={(e) => pickerActions.setSearch(e.target.value)}
          />
          {search && (
            <button
              type="button"
              className="cp-search-clear"
              aria-label="Clear search"
              onClick={() => {
                pickerActions.setSearch("");
                searchRef.current?.focus();
              }}
            >
              ✕
            </button>
          )}
        </div>
      </div>
    </div>
  );
}

// The pointer moved over the grid: hovering animates again.
function settleHover(e: React.PointerEvent<HTMLElement>) {
  if (e.movementX !== 0 || e.movementY !== 0) e.currentTarget.removeAttribute("data-reflowed");
}

function Grid({ target, open }: { target: ChoiceSlot; open: boolean }) {
  const names = useCatalogue((s) => s.names);
  const search = usePicker((s) => s.search);
  const classFilter = usePicker((s) => s.classFilter);
  const sortMode = usePicker((s) => s.sortMode);
  const champOrder = usePicker((s) => s.champOrder);
  const dragged = usePicker((s) => s.dragged);
  const hovered = usePicker((s) => s.hovered);
  const profile = useDraft(activeProfile);
  const signedIn = useSession((s) => isSignedIn(s.session));

  const cells = useMemo(
    () => gridCells(names, { search, classFilter, sortMode, champOrder }),
    [names, search, classFilter, sortMode, champOrder],
  );
  // Every card stays mounted, the filtered-out ones hidden where they stand: a keystroke then
  // hides and shows cards instead of building or moving them. A card draws its portrait once it
  // has been on screen, so a hidden one loads no image and the preload fetches those below the
  // visible rows in grid order.
  const order = useMemo(() => cells.filter((c) => !c.hidden).map((c) => c.name), [cells]);
  usePreloadPortraits(order, open);
  // A search or filter reflows the grid under a pointer that stays put, so another card comes
  // under it: that card shows its hover state at once instead of sliding into it, until the
  // pointer moves again. Its transition would otherwise cost the frame that shows the result.
  const gridRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const grid = gridRef.current;
    if (grid && !grid.hasAttribute("data-reflowed")) grid.setAttribute("data-reflowed", "");
  }, [cells]);
  const [nearView] = useState(createNearViewWatcher);
  useEffect(() => () => nearView?.disconnect(), [nearView]);
  const choices = choicesOf(profile);

  return (
    <NearViewContext.Provider value={nearView}>
      {order.length === 0 && <p className="cp-empty">No champion matches.</p>}
      <div
        ref={gridRef}
        className="cp-grid"
        role="list"
        aria-label="Champions"
        onPointerMove={settleHover}
      >
        {cells.map(({ name, hidden }) => {
          const state = cardState(name, choices, target);
          return (
            <div role="listitem" key={name} className="cp-cell" hidden={hidden}>
              <ChampionCard
                name={name}
                badge={state.badge}
                picked={state.picked}
                banned={state.banned}
                covered={state.covered}
                draggable={signedIn}
                dragged={dragged === name}
                dropTarget={hovered === name && dragged !== name}
              />
            </div>
          );
        })}
      </div>
    </NearViewContext.Provider>
  );
}

// The champion grid over the workspace, open while a slot is its target. Once opened it stays
// mounted, hidden, between openings: showing the same cards again costs less than building a
// hundred and more of them anew each time, and every discarded grid would wait in memory for the
// script engine's next full collection.
export function ChampionPicker() {
  const target = usePickerTarget();
  // The hidden grid keeps the slot it was last opened on, so closing redraws none of its cards.
  const [lastTarget, setLastTarget] = useState(target);
  if (target !== null && target !== lastTarget) setLastTarget(target);
  const shown = target ?? lastTarget;
  return shown === null ? null : <PickerPanel target={shown} open={target !== null} />;
}

// While open, the picker is the main area's layer: Escape closes it like its close button,
// wherever the focus is, unless a dialog is open over it.
function PickerLayer({ topmost }: { topmost: RefObject<() => boolean> }) {
  const isTopmost = useLayer(kMainAreaZ, closePicker);
  useEffect(() => {
    topmost.current = isTopmost;
    return () => {
      topmost.current = kNotTopmost;
    };
  }, [topmost, isTopmost]);
  return null;
}

const kNotTopmost = () => false;

function PickerPanel({ target, open }: { target: ChoiceSlot; open: boolean }) {
  const topmost = useRef<() => boolean>(kNotTopmost);
  const scrollRef = useRef<HTMLDivElement>(null);
  // Each opening starts at the top of the grid, as a freshly built one would.
  useLayoutEffect(() => {
    if (open && scrollRef.current) scrollRef.current.scrollTop = 0;
  }, [open]);
  // The empty panel around the grid closes the picker, like its close button.
  const closeOnEmpty = (e: React.MouseEvent) => {
    if (e.target === e.currentTarget && topmost.current()) closePicker();
  };
  return (
    <div
      className="cp-panel"
      hidden={!open}
      data-testid={open ? "champion-picker" : undefined}
      onClick={closeOnEmpty}
    >
      {open && <PickerLayer topmost={topmost} />}
      {open && <Toolbar target={target} />}
      <div
        ref={scrollRef}
        className="cp-scroll"
        data-testid={open ? "champion-picker-space" : undefined}
        onClick={closeOnEmpty}
      >
        <Grid target={target} open={open} />
      </div>
    </div>
  );
}
