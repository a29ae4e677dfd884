import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import type { Services } from "../../services/services";
import { draftStore, type ChoiceSlot } from "../../state/draft";
import { automationStore } from "../../state/automation";
import { smartBanEvents } from "../../services/smart-ban-events";
import type { ChampionClass } from "./champion-classes";
import { keepEarlyKeys } from "./early-keys";
import { reorderChampions, type SortMode } from "./grid-order";

// The picker's own state, none of it part of the draft plan. The target slot says whether the
// picker is open (setup sets it too); the search is cleared on every close, while the filter and
// the sort mode stay for the next opening. The champion order starts empty until boot restores
// the stored one.

export interface PickerState {
  // The slot the next chosen champion goes to, or null when the picker is closed.
  target: ChoiceSlot | null;
  search: string;
  classFilter: ChampionClass | null;
  sortMode: SortMode;
  dragged: string | null;
  hovered: string | null;
  champOrder: string[];
}

export const pickerStore = createStore<PickerState>()(() => ({
  target: null,
  search: "",
  classFilter: null,
  sortMode: "alpha",
  dragged: null,
  hovered: null,
  champOrder: [],
}));

export function usePicker<T>(select: (state: PickerState) => T): T {
  return useStore(pickerStore, select);
}

export const kSlotLabels: Record<ChoiceSlot, string> = {
  pick_champ: "Primary Pick",
  pick_backup: "Backup Pick",
  pick_third: "Third Pick",
  ban_champ: "Primary Ban",
  ban_backup: "Backup Ban",
  ban_third: "Third Ban",
};

export const isBanSlot = (slot: ChoiceSlot): slot is "ban_champ" | "ban_backup" | "ban_third" =>
  slot.startsWith("ban_");

// From the moment the picker opens until its search takes the focus (its first opening may also
// wait for the picker's code to load) the keys the player types are kept for the search.
let stopKeepingKeys: (() => string) | null = null;

function keepKeysFromNow(): void {
  if (stopKeepingKeys === null && typeof document !== "undefined") {
    stopKeepingKeys = keepEarlyKeys(document);
  }
}

// What was typed since the picker opened, once; the keys go their own way from then on.
export function takeKeysTypedSinceOpening(): string {
  const typed = stopKeepingKeys?.() ?? "";
  stopKeepingKeys = null;
  return typed;
}

export function closePicker(): void {
  takeKeysTypedSinceOpening();
  pickerStore.setState({ target: null, search: "" });
}

// Opens the picker on a slot, keeping the search (first-run setup's steps).
export function openPickerOn(slot: ChoiceSlot): void {
  keepKeysFromNow();
  pickerStore.setState({ target: slot });
}

// A slot's click: opens the picker on it, or closes it when it already was the target.
export function toggleSlot(slot: ChoiceSlot): void {
  const opens = pickerStore.getState().target !== slot;
  if (opens) keepKeysFromNow();
  else takeKeysTypedSinceOpening();
  pickerStore.setState({ target: opens ? slot : null, search: "" });
}

export function usePickerTarget(): ChoiceSlot | null {
  return usePicker((s) => s.target);
}

export function chooseChampion(services: Pick<Services, "voice" | "smartBan">, champion: string) {
  const target = pickerStore.getState().target;
  if (target === null) return;
  draftStore.getState().setChoice(target, champion);
  if (isBanSlot(target)) smartBanEvents.manualBanSelected(services.smartBan, champion, target);
  closePicker();
  if (automationStore.getState().options.soundEffects) {
    services.voice.play(champion, isBanSlot(target) ? "ban" : "firstpick");
  }
}

export const pickerActions = {
  setSearch: (search: string) => pickerStore.setState({ search }),
  // Pressing the active filter again clears it.
  toggleClass: (key: ChampionClass) =>
    pickerStore.setState((s) => ({ classFilter: s.classFilter === key ? null : key })),
  setSortMode: (sortMode: SortMode) => pickerStore.setState({ sortMode }),
  // Dragging reorders the alphabetical grid, so it switches there first.
  startDrag: (name: string) =>
    pickerStore.setState({ dragged: name, hovered: null, sortMode: "alpha" }),
  hover: (name: string) =>
    pickerStore.setState((s) => (s.dragged && s.hovered !== name ? { hovered: name } : {})),
  drop: (target: string, catalogue: readonly string[]) => {
    const { dragged, champOrder } = pickerStore.getState();
    const order = dragged ? reorderChampions(champOrder, catalogue, dragged, target) : null;
    pickerStore.setState({ dragged: null, hovered: null, ...(order ? { champOrder: order } : {}) });
  },
  endDrag: () => pickerStore.setState({ dragged: null, hovered: null }),
};
