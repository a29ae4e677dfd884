import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { draftStore, type ChoiceSlot } from "../../state/draft";
import { storage } from "../../storage/local";
import { automationStore } from "../automation";
import { smartBanEvents } from "../smart-ban-events";
import type { ChampionClass } from "./champion-classes";
import { reorderChampions, type SortMode } from "./grid-order";
import { voiceLines, type VoicePlayer } from "./voice-lines";

// The picker's own state. The target slot lives with the draft plan (setup sets it too); the
// search is cleared on every close, while the filter and the sort mode stay for the next opening.

export interface PickerState {
  search: string;
  classFilter: ChampionClass | null;
  sortMode: SortMode;
  dragged: string | null;
  hovered: string | null;
  champOrder: string[];
}

export const pickerStore = createStore<PickerState>()(() => ({
  search: "",
  classFilter: null,
  sortMode: "alpha",
  dragged: null,
  hovered: null,
  champOrder: storage.champOrder.get(),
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

export function closePicker(): void {
  draftStore.getState().setPickerTarget(null);
  pickerStore.setState({ search: "" });
}

// A slot's click: opens the picker on it, or closes it when it already was the target.
export function toggleSlot(slot: ChoiceSlot): void {
  const current = draftStore.getState().pickerTarget;
  draftStore.getState().setPickerTarget(current === slot ? null : slot);
  pickerStore.setState({ search: "" });
}

let voice: VoicePlayer = voiceLines;

export function setVoicePlayer(player: VoicePlayer): void {
  voice = player;
}

export function chooseChampion(champion: string): void {
  const target = draftStore.getState().pickerTarget;
  if (target === null) return;
  draftStore.getState().setChoice(target, champion);
  if (isBanSlot(target)) smartBanEvents.manualBanSelected(champion, target);
  closePicker();
  if (automationStore.getState().options.soundEffects) {
    voice.play(champion, isBanSlot(target) ? "ban" : "firstpick");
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
    if (order) storage.champOrder.set(order);
    pickerStore.setState({ dragged: null, hovered: null, ...(order ? { champOrder: order } : {}) });
  },
  endDrag: () => pickerStore.setState({ dragged: null, hovered: null }),
};
