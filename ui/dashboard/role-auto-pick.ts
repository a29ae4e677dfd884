import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import { startPeriodic, type Timers } from "../lib/periodic";
import { activeProfile, draftStore } from "../state/draft";
import type { RoleKey, RolePlan, RoleProfiles } from "../storage/local";

// Role auto-pick: while enabled, the champion-select session is read every 2 s; the player's
// assigned position selects a role plan that fills an empty primary pick and ban. Choices the
// player made are never replaced.

export const kRoleDetectionPeriodMs = 2000;

export const kRoles: readonly { key: RoleKey; label: string }[] = [
  { key: "top", label: "Top" },
  { key: "jungle", label: "JG" },
  { key: "middle", label: "Mid" },
  { key: "bottom", label: "ADC" },
  { key: "utility", label: "Sup" },
];

export function roleLabel(role: RoleKey): string {
  return kRoles.find((r) => r.key === role)?.label ?? role;
}

function isRoleKey(value: string): value is RoleKey {
  return kRoles.some((r) => r.key === value);
}

// The local player's assigned position in a session dump, or null when there is none to read.
export function detectRole(sessionJson: string): RoleKey | null {
  let session: unknown;
  try {
    session = JSON.parse(sessionJson);
  } catch {
    return null;
  }
  if (typeof session !== "object" || session === null) return null;
  const { myTeam, localPlayerCellId } = session as Record<string, unknown>;
  if (!Array.isArray(myTeam) || typeof localPlayerCellId !== "number") return null;
  const me = myTeam.find(
    (member) =>
      typeof member === "object" && member !== null && member.cellId === localPlayerCellId,
  ) as Record<string, unknown> | undefined;
  const position = me?.["assignedPosition"];
  if (typeof position !== "string") return null;
  const role = position.toLowerCase();
  return isRoleKey(role) ? role : null;
}

// What the plan of the detected role puts into the primary slots: only slots that are empty.
export function rolePlanFill(
  plan: RolePlan | undefined,
  primaryPick: string,
  primaryBan: string,
): { pick_champ?: string; ban_champ?: string } {
  const fill: { pick_champ?: string; ban_champ?: string } = {};
  if (plan?.pick && primaryPick === "") fill.pick_champ = plan.pick;
  if (plan?.ban && primaryBan === "") fill.ban_champ = plan.ban;
  return fill;
}

export interface RoleAutoPickState {
  enabled: boolean;
  detectedRole: RoleKey | null;
}

// Off until boot restores the stored switch.
export const roleAutoPickStore = createStore<RoleAutoPickState>()(() => ({
  enabled: false,
  detectedRole: null,
}));

export function useRoleAutoPick<T>(select: (state: RoleAutoPickState) => T): T {
  return useStore(roleAutoPickStore, select);
}

export function setRoleAutoPick(enabled: boolean): void {
  roleAutoPickStore.setState({
    enabled,
    detectedRole: enabled ? roleAutoPickStore.getState().detectedRole : null,
  });
}

// Changes one role's pick or ban; the plans are stored at once by the draft's persistence.
export function setRolePlan(role: RoleKey, change: Partial<RolePlan>): void {
  draftStore.getState().update(({ roleProfiles: current }) => {
    const plan: RolePlan = { pick: "", ban: "", ...current[role], ...change };
    const roleProfiles: RoleProfiles = { ...current, [role]: plan };
    return { roleProfiles };
  });
}

// One detection pass: reads the session and applies the role's plan to the current choices as
// they are now, not as they were when the timer was made.
export async function detectOnce(
  readSession: () => Promise<string>,
  isCancelled: () => boolean = () => false,
): Promise<void> {
  let role: RoleKey | null;
  try {
    role = detectRole(await readSession());
  } catch {
    return; // no session yet, or the client is closed
  }
  if (isCancelled() || role === null) return;
  roleAutoPickStore.setState({ detectedRole: role });
  const draft = draftStore.getState();
  const active = activeProfile(draft);
  const fill = rolePlanFill(draft.roleProfiles[role], active.pick_champ, active.ban_champ);
  if (fill.pick_champ === undefined && fill.ban_champ === undefined) return;
  // Both primaries in one change, so a run under way hears of it once.
  draft.update((state) => ({
    profiles: state.profiles.map((p) => (p.id === active.id ? { ...p, ...fill } : p)),
  }));
}

// Polls only while enabled; turning it off tears the timer down and drops a late answer.
export function startRoleDetection(timers: Timers, readSession: () => Promise<string>): () => void {
  let stopPoll: (() => void) | null = null;
  const sync = (enabled: boolean) => {
    if (enabled && !stopPoll) {
      stopPoll = startPeriodic(
        (isCancelled) => detectOnce(readSession, isCancelled),
        { firstDelayMs: kRoleDetectionPeriodMs, periodMs: kRoleDetectionPeriodMs },
        timers,
      );
    } else if (!enabled && stopPoll) {
      stopPoll();
      stopPoll = null;
    }
  };
  sync(roleAutoPickStore.getState().enabled);
  const unsubscribe = roleAutoPickStore.subscribe((s) => sync(s.enabled));
  return () => {
    unsubscribe();
    stopPoll?.();
    stopPoll = null;
  };
}
