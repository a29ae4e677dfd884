import {
  activeProfile,
  draftStore,
  kMaxProfiles,
  kNoChoices,
  queueAt,
  type DraftProfile,
  type DraftState,
} from "../state/draft";
import { storage, type QueueProfileMap } from "../storage/local";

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

// Choosing a queue in the dashboard empties the primary and backup bans; the third is kept.
export function chooseQueueState(state: DraftState, index: number): Partial<DraftState> {
  const active = activeProfile(state);
  return {
    gameModeIdx: index,
    profiles: state.profiles.map((p) =>
      p.id === active.id ? { ...p, ban_champ: "", ban_backup: "" } : p,
    ),
  };
}

// The profile bound to the current queue, when the binding names a profile that still exists.
export function boundProfile(state: DraftState): DraftProfile | null {
  const id = state.queueProfileMap[String(queueAt(state.gameModeIdx).queueId)];
  if (id === undefined) return null;
  return state.profiles.find((p) => p.id === id) ?? null;
}

// The ID the queue binding wants active, or null when nothing needs to change.
export function autoLoadTarget(state: DraftState): string | null {
  const bound = boundProfile(state);
  if (!bound || bound.id === activeProfile(state).id) return null;
  return bound.id;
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

// Actions on the draft store.
export const profileActions = {
  add: (nowMs: number = Date.now()) => draftStore.setState((s) => addProfile(s, nowMs)),
  remove: (id: string) => draftStore.setState((s) => deleteProfile(s, id)),
  rename: (id: string, text: string) => draftStore.setState((s) => renameProfile(s, id, text)),
  activate: (id: string) => draftStore.setState({ activeProfileId: id }),
  chooseQueue: (index: number) => draftStore.setState((s) => chooseQueueState(s, index)),
  bindQueue: () => setQueueMap(bindQueue(draftStore.getState())),
  clearQueueBinding: () => setQueueMap(clearQueueBinding(draftStore.getState())),
};

// The map is stored at once, not only with the account's settings.
function setQueueMap(queueProfileMap: QueueProfileMap): void {
  draftStore.setState({ queueProfileMap });
  storage.queueProfileMap.set(queueProfileMap);
}

// Keeps the active profile on the one bound to the current queue. Returns the unsubscribe.
export function startQueueAutoLoad(): () => void {
  const apply = () => {
    const target = autoLoadTarget(draftStore.getState());
    if (target !== null) draftStore.setState({ activeProfileId: target });
  };
  apply();
  return draftStore.subscribe((state, previous) => {
    if (
      state.gameModeIdx !== previous.gameModeIdx ||
      state.queueProfileMap !== previous.queueProfileMap ||
      state.profiles !== previous.profiles ||
      state.activeProfileId !== previous.activeProfileId
    ) {
      apply();
    }
  });
}
