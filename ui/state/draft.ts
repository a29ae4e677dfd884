import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import {
  normaliseRoleProfiles,
  storage,
  type DraftProfileRecord,
  type QueueProfileMap,
  type RoleProfiles,
} from "../storage/local";

// The draft plan: the queue to play, the named sets of picks and bans, the queue bindings and
// the role plans. The dashboard edits it; first-run setup and the Riot-account switch read and
// restore it.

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
  // The champion-picker slot the next chosen champion goes to, or null when the picker is closed.
  pickerTarget: ChoiceSlot | null;
}

export interface DraftStore extends DraftState {
  setGameModeIdx(index: number): void;
  setChoice(slot: ChoiceSlot, champion: string): void;
  setPickerTarget(slot: ChoiceSlot | null): void;
  restore(values: Partial<AccountDraftValues>): void;
}

// The five values that travel with each Riot account.
export type AccountDraftValues = Pick<
  DraftState,
  "profiles" | "activeProfileId" | "gameModeIdx" | "roleProfiles" | "queueProfileMap"
>;

export const draftStore = createStore<DraftStore>()((set) => ({
  gameModeIdx: 0,
  profiles: [defaultProfile()],
  activeProfileId: "default",
  roleProfiles: storage.roleProfiles.get(),
  queueProfileMap: storage.queueProfileMap.get(),
  pickerTarget: null,
  setGameModeIdx: (gameModeIdx) => set({ gameModeIdx }),
  setChoice: (slot, champion) =>
    set((state) => {
      const active = activeProfile(state);
      return {
        profiles: state.profiles.map((p) => (p.id === active.id ? { ...p, [slot]: champion } : p)),
      };
    }),
  setPickerTarget: (pickerTarget) => set({ pickerTarget }),
  restore: (values) => {
    set(values);
    if (values.roleProfiles) storage.roleProfiles.set(values.roleProfiles);
    if (values.queueProfileMap) storage.queueProfileMap.set(values.queueProfileMap);
  },
}));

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
