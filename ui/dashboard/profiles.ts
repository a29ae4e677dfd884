import {
  activeProfile,
  draftStore,
  kMaxProfiles,
  kNoChoices,
  queueAt,
  settleQueueBinding,
  type DraftProfile,
  type DraftState,
} from "../state/draft";
import type { QueueProfileMap } from "../storage/local";

export { autoLoadTarget, boundProfile } from "../state/draft";

// Draft profile and queue-binding rules as pure functions of the draft state, and the actions
// that apply them to the draft store. The pure half is what the tests pin down.

export const kMaxProfileNameLength = 16;

type ProfileState = Pick<DraftState, "profiles" | "activeProfileId">;

export function canAddProfile(state: ProfileState): boolean {
  return state.profiles.length < kMaxProfiles;
}

export function canDeleteProfile(state: ProfileState): boolean {
  return state.profiles.length > 1;
}

export function addProfile(state: ProfileState, nowMs: number): ProfileState {
  if (!canAddProfile(state)) return state;
  const profile: DraftProfile = {
    id: `profile_${nowMs}`,
    name: `Profile ${state.profiles.length + 1}`,
    ...kNoChoices,
  };
  return { profiles: [...state.profiles, profile], activeProfileId: profile.id };
}

// The first of the remaining profiles becomes active, whichever profile was deleted.
export function deleteProfile(state: ProfileState, id: string): ProfileState {
  if (!canDeleteProfile(state) || !state.profiles.some((p) => p.id === id)) return state;
  const profiles = state.profiles.filter((p) => p.id !== id);
  return { profiles, activeProfileId: (profiles[0] as DraftProfile).id };
}

// A name of only spaces is abandoned (null); a longer one is cut to the limit, which the input
// field enforces as well.
export function renamedProfileName(text: string): string | null {
  const name = text.trim().slice(0, kMaxProfileNameLength);
  return name === "" ? null : name;
}

export function renameProfile(state: ProfileState, id: string, text: string): ProfileState {
  const name = renamedProfileName(text);
  if (name === null) return state;
  return { ...state, profiles: state.profiles.map((p) => (p.id === id ? { ...p, name } : p)) };
}

// Choosing a queue in the dashboard empties the primary and backup bans; the third is kept. The
// bans emptied are those in effect for the new queue: when it auto-loads its bound profile, that
// profile's, and the profile being left keeps its own.
export function chooseQueueState(state: DraftState, index: number): Partial<DraftState> {
  const next = settleQueueBinding({ ...state, gameModeIdx: index });
  const active = activeProfile(next);
  return {
    gameModeIdx: index,
    activeProfileId: next.activeProfileId,
    profiles: next.profiles.map((p) =>
      p.id === active.id ? { ...p, ban_champ: "", ban_backup: "" } : p,
    ),
  };
}

export function bindQueue(state: DraftState): QueueProfileMap {
  const queueId = String(queueAt(state.gameModeIdx).queueId);
  return { ...state.queueProfileMap, [queueId]: activeProfile(state).id };
}

export function clearQueueBinding(state: DraftState): QueueProfileMap {
  const map = { ...state.queueProfileMap };
  delete map[String(queueAt(state.gameModeIdx).queueId)];
  return map;
}

// Actions on the draft store; each is one update, the queue auto-load included.
const update = (change: (state: DraftState) => Partial<DraftState>) =>
  draftStore.getState().update(change);

export const profileActions = {
  add: (nowMs: number = Date.now()) => update((s) => addProfile(s, nowMs)),
  remove: (id: string) => update((s) => deleteProfile(s, id)),
  rename: (id: string, text: string) => update((s) => renameProfile(s, id, text)),
  activate: (id: string) => update(() => ({ activeProfileId: id })),
  chooseQueue: (index: number) => update((s) => chooseQueueState(s, index)),
  bindQueue: () => update((s) => ({ queueProfileMap: bindQueue(s) })),
  clearQueueBinding: () => update((s) => ({ queueProfileMap: clearQueueBinding(s) })),
};
