import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

import type { LeaderboardEntry } from "../bridge";
import { capitalised } from "../lib/rank-text";
import type { Services } from "../services/services";
import { appStore } from "../state/app";
import { isSignedIn, sessionStore } from "../state/session";

// The leaderboard of the player and their friends, read through the native side from the Riot
// web API. The list lives for the page load; reopening shows the last one unless it is empty.

export const kRegions: readonly { value: string; label: string }[] = [
  { value: "na1", label: "NA" },
  { value: "euw1", label: "EUW" },
  { value: "eun1", label: "EUNE" },
  { value: "kr", label: "KR" },
  { value: "br1", label: "BR" },
  { value: "jp1", label: "JP" },
  { value: "oc1", label: "OCE" },
  { value: "la1", label: "LAN" },
  { value: "la2", label: "LAS" },
  { value: "tr1", label: "TR" },
  { value: "ru", label: "RU" },
];

export function regionLabel(value: string): string {
  return kRegions.find((r) => r.value === value)?.label ?? "NA";
}

const kTierColours: Readonly<Record<string, string>> = {
  CHALLENGER: "#F4C874",
  GRANDMASTER: "#EF4444",
  MASTER: "#A855F7",
  DIAMOND: "#60A5FA",
  EMERALD: "#34D399",
  PLATINUM: "#22D3EE",
  GOLD: "#FBBF24",
  SILVER: "#9CA3AF",
  BRONZE: "#CD7F32",
  IRON: "#6B7280",
};

// The tier's colour, or null for the muted text colour.
export function tierColour(tier: string): string | null {
  return kTierColours[tier.toUpperCase()] ?? null;
}

const kApexTiers = new Set(["CHALLENGER", "GRANDMASTER", "MASTER"]);

export function tierText(tier: string, rank: string): string {
  const upper = tier.toUpperCase();
  if (upper === "UNRANKED" || upper === "") return "Unranked";
  if (kApexTiers.has(upper) || rank === "") return capitalised(tier);
  return `${capitalised(tier)} ${rank}`;
}

export function isUnranked(entry: Pick<LeaderboardEntry, "tier">): boolean {
  return entry.tier === "" || entry.tier.toUpperCase() === "UNRANKED";
}

// The text of the add field as a friend: "Use format: Name#Tag" without a "#", null when the
// name or the tag is empty (nothing is sent then).
export function parseFriend(text: string): { name: string; tag: string } | "no-hash" | null {
  if (!text.includes("#")) return "no-hash";
  const parts = text.split("#");
  const name = (parts[0] ?? "").trim();
  const tag = (parts[1] ?? "").trim();
  if (name === "" || tag === "") return null;
  return { name, tag };
}

export function positionColour(position: number): string {
  if (position === 1) return "var(--gold)";
  if (position === 2) return "#C0C0C0";
  if (position === 3) return "#CD7F32";
  return "var(--text-muted)";
}

export interface LeaderboardState {
  entries: LeaderboardEntry[];
  loading: boolean;
  message: string;
  addText: string;
}

export const leaderboardStore = createStore<LeaderboardState>()(() => ({
  entries: [],
  loading: false,
  message: "",
  addText: "",
}));

export function useLeaderboard<T>(select: (state: LeaderboardState) => T): T {
  return useStore(leaderboardStore, select);
}

type CommunityServices = Pick<Services, "commands">;

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

// Each load replaces the list with its own answer. Loads overlap when the region changes while
// one is on its way; only the newest may show.
let newestLoad = 0;

export async function loadLeaderboard(services: CommunityServices): Promise<void> {
  const { session } = sessionStore.getState();
  if (!isSignedIn(session)) return;
  const { riotName, riotTag, selfRegion } = appStore.getState();
  const load = ++newestLoad;
  leaderboardStore.setState({ loading: true, message: "" });
  try {
    const answer = await services.commands.fetchLeaderboard({
      uid: session.uid,
      idToken: session.idToken,
      selfName: riotName.trim(),
      selfTag: riotTag.trim() || "NA1",
      selfRegion,
    });
    if (load !== newestLoad) return;
    // A success leaves the message line alone: what the player was told meanwhile (a friend's
    // Riot ID without its tag) stays.
    leaderboardStore.setState(
      answer.success
        ? { entries: answer.entries }
        : { entries: answer.entries, message: answer.message },
    );
  } catch (error) {
    if (load !== newestLoad) return;
    leaderboardStore.setState({ message: `Error: ${errorText(error)}` });
  } finally {
    if (load === newestLoad) leaderboardStore.setState({ loading: false });
  }
}

export async function addFriend(services: CommunityServices, region: string): Promise<void> {
  const parsed = parseFriend(leaderboardStore.getState().addText);
  if (parsed === "no-hash") {
    leaderboardStore.setState({ message: "Use format: Name#Tag" });
    return;
  }
  if (parsed === null) return;
  const { session } = sessionStore.getState();
  try {
    const answer = await services.commands.addFriend({
      uid: session.uid,
      idToken: session.idToken,
      name: parsed.name,
      tag: parsed.tag,
      region,
    });
    leaderboardStore.setState({ message: answer.message });
    if (answer.success) {
      leaderboardStore.setState({ addText: "" });
      await loadLeaderboard(services);
    }
  } catch (error) {
    leaderboardStore.setState({ message: `Error: ${errorText(error)}` });
  }
}

export async function removeFriend(
  services: CommunityServices,
  entry: Pick<LeaderboardEntry, "name" | "tag">,
): Promise<void> {
  const { session } = sessionStore.getState();
  try {
    const answer = await services.commands.removeFriend({
      uid: session.uid,
      idToken: session.idToken,
      name: entry.name,
      tag: entry.tag,
    });
    if (!answer.success) {
      console.error("Remove friend failed:", answer.message);
      return;
    }
    leaderboardStore.setState((s) => ({
      entries: s.entries.filter((e) => !(e.name === entry.name && e.tag === entry.tag)),
    }));
  } catch (error) {
    console.error("Remove friend failed:", error);
  }
}
