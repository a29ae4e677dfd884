import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import {
  normaliseRoleProfiles,
  type DraftProfileRecord,
  type QueueProfileMap,
  type RoleProfiles,
} from "../storage/local";

// The draft plan: the queue to play, the named sets of picks and bans, the queue bindings and
// the role plans. The dashboard edits it; first-run setup and the Riot-account switch read and
// restore it. It starts from defaults: boot restores what was stored (shell/app/persist.ts).

export interface QueueOption {
  label: string;
  queueId: number;
  hasBans: boolean;
  instantLock: boolean;
}

export const kQueueOptions: readonly QueueOption[] = [
  { label: "Ranked Solo/Duo", queueId: 420, hasBans: true, instantLock: false },
  { label: "Ranked Flex", queueId: 440, hasBans: true, instantLock: false },
  { label: "Normal Draft", queueId: 400, hasBans: true, instantLock: false },
  { label: "Arena", queueId: 1700, hasBans: true, instantLock: false },
  { label: "Co-op vs AI (Intro)", queueId: 33, hasBans: false, instantLock: true },
  { label: "Co-op vs AI (Beginner)", queueId: 32, hasBans: false, instantLock: true },
  { label: "Co-op vs AI (Intermediate)", queueId: 31, hasBans: false, instantLock: true },
];

export function queueAt(index: number): QueueOption {
  return kQueueOptions[index] ?? (kQueueOptions[0] as QueueOption);
}

export interface RankedAvailability {
  solo: boolean | null;
  flex: boolean | null;
}

// Only the two ranked queues can be down, and only when the client said so (null is unknown).
export function isQueueDown(queue: QueueOption, ranked: RankedAvailability): boolean {
  return (
    (queue.queueId === 420 && ranked.solo === false) ||
    (queue.queueId === 440 && ranked.flex === false)
  );
}

export type ChoiceSlot = Exclude<keyof DraftProfileRecord, "id" | "name">;
export type DraftProfile = DraftProfileRecord;

export const kMaxProfiles = 5;

export const kChoiceSlots: readonly ChoiceSlot[] = [
  "pick_champ",
  "pick_backup",
  "pick_third",
  "ban_champ",
  "ban_backup",
  "ban_third",
];

// The six choices of a new profile: nothing chosen.
export const kNoChoices: Readonly<Record<ChoiceSlot, string>> = {
  pick_champ: "",
  pick_backup: "",
  pick_third: "",
  ban_champ: "",
  ban_backup: "",
  ban_third: "",
};

export function defaultProfile(): DraftProfile {
  return { id: "default", name: "Default", ...kNoChoices };
}

export function activeProfile(state: Pick<DraftState, "profiles" | "activeProfileId">) {
  return (
    state.profiles.find((p) => p.id === state.activeProfileId) ??
    state.profiles[0] ??
    defaultProfile()
  );
}

export interface DraftState {
  gameModeIdx: number;
  profiles: DraftProfile[];
  activeProfileId: string;
  roleProfiles: RoleProfiles;
  queueProfileMap: QueueProfileMap;
}

export interface DraftStore extends DraftState {
  setGameModeIdx(index: number): void;
  setChoice(slot: ChoiceSlot, champion: string): void;
  // Applies a change of any draft values; the queue binding is settled in the same update.
  update(change: (state: DraftState) => Partial<DraftState>): void;
  // Boot's stored values and each Riot account's own go in through here.
  restore(values: Partial<AccountDraftValues>): void;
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

// The queue auto-load as part of every change: the current queue's bound profile becomes active
// in the same update that changed the queue, the map, the list or the active ID, so one change
// is one notification.
export function settleQueueBinding<T extends DraftState>(state: T): T {
  const target = autoLoadTarget(state);
  return target === null ? state : { ...state, activeProfileId: target };
}

// The five values that travel with each Riot account.
export type AccountDraftValues = Pick<
  DraftState,
  "profiles" | "activeProfileId" | "gameModeIdx" | "roleProfiles" | "queueProfileMap"
>;

export const draftStore = createStore<DraftStore>()((set, get) => {
  const update = (change: (state: DraftState) => Partial<DraftState>) =>
    set(settleQueueBinding({ ...get(), ...change(get()) }), true);
  return {
    gameModeIdx: 0,
    profiles: [defaultProfile()],
    activeProfileId: "default",
    roleProfiles: {},
    queueProfileMap: {},
    setGameModeIdx: (gameModeIdx) => update(() => ({ gameModeIdx })),
    setChoice: (slot, champion) =>
      update((state) => {
        const active = activeProfile(state);
        return {
          profiles: state.profiles.map((p) =>
            p.id === active.id ? { ...p, [slot]: champion } : p,
          ),
        };
      }),
    update,
    restore: (values) => update(() => values),
  };
});

export function useDraft<T>(select: (state: DraftStore) => T): T {
  return useStore(draftStore, select);
}

// Reads a stored account record member by member: each value is taken only when it has the
// expected form, so one damaged member does not cost the others.
export function parseAccountDraftValues(
  stored: Record<string, unknown>,
): Partial<AccountDraftValues> {
  const values: Partial<AccountDraftValues> = {};
  const profiles = stored["profiles"];
  if (Array.isArray(profiles) && profiles.length > 0) {
    const parsed = profiles.map(parseProfile).filter((p): p is DraftProfile => p !== null);
    if (parsed.length > 0) values.profiles = parsed.slice(0, kMaxProfiles);
  }
  const activeId = stored["activeProfileId"];
  if (typeof activeId === "string") values.activeProfileId = activeId;
  const idx = stored["gameModeIdx"];
  if (typeof idx === "number" && Number.isFinite(idx)) values.gameModeIdx = idx;
  const roles = stored["roleProfiles"];
  if (isPlainObject(roles)) values.roleProfiles = normaliseRoleProfiles(roles);
  const map = stored["queueProfileMap"];
  if (isPlainObject(map)) {
    values.queueProfileMap = Object.fromEntries(
      Object.entries(map).filter(
        (entry): entry is [string, string] => typeof entry[1] === "string",
      ),
    );
  }
  return values;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function parseProfile(value: unknown): DraftProfile | null {
  if (!isPlainObject(value) || typeof value["id"] !== "string") return null;
  const profile = { ...defaultProfile(), id: value["id"] };
  profile.name = typeof value["name"] === "string" ? value["name"] : profile.id;
  for (const slot of kChoiceSlots) {
    const name = value[slot];
    if (typeof name === "string") profile[slot] = name;
  }
  return profile;
}

export function accountDraftValues(state: DraftState): AccountDraftValues {
  return {
    profiles: state.profiles,
    activeProfileId: state.activeProfileId,
    gameModeIdx: state.gameModeIdx,
    roleProfiles: state.roleProfiles,
    queueProfileMap: state.queueProfileMap,
  };
}
