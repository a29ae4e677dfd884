import type { RankedQueueStatus } from "../bridge";
import { isQueueDown, type QueueOption } from "../state/draft";
import type { AutoStatus } from "../state/status";
import { banChain, pickChain, type Choices } from "./start-rules";

// The dashboard's read-outs of the plan and the run: the ranked-queue line, the Draft Preview,
// the readiness panel, the timeline and the diagnostic card. All pure, so the wording is tested
// without rendering.

export type RankedTone = "down" | "live" | "unknown";

export function rankedQueueLine(
  queue: QueueOption,
  connected: boolean,
  ranked: RankedQueueStatus,
): { text: string; tone: RankedTone } {
  if (!connected) return { text: "Open League to check Solo/Duo and Flex.", tone: "unknown" };
  if (isQueueDown(queue, ranked))
    return { text: `${queue.label} is currently down.`, tone: "down" };
  if (ranked.checked) return { text: "Solo/Duo and Flex look available.", tone: "live" };
  return { text: "Checking Solo/Duo and Flex only.", tone: "unknown" };
}

export interface PreviewStep {
  label: string;
  value: string;
  state: "set" | "empty" | "skip";
}

export function draftPreview(
  queue: QueueOption,
  choices: Choices,
  lockDelay: number,
): PreviewStep[] {
  const steps: PreviewStep[] = [{ label: "Queue", value: queue.label, state: "set" }];
  steps.push(
    choices.pick_champ
      ? { label: "Pick hover", value: choices.pick_champ, state: "set" }
      : { label: "Pick hover", value: "Choose a primary pick", state: "empty" },
  );
  if (!queue.hasBans) {
    steps.push({ label: "Ban phase", value: "Skipped for this queue", state: "skip" });
  } else if (choices.ban_champ) {
    steps.push({ label: "Ban lock", value: choices.ban_champ, state: "set" });
  } else {
    steps.push({ label: "Ban lock", value: "Choose a primary ban", state: "empty" });
  }
  if (queue.instantLock) {
    steps.push({ label: "Lock timing", value: "Instant lock queue", state: "set" });
  } else {
    const value = lockDelay > 0 ? `Lock after ${lockDelay}s` : "Lock as soon as pick starts";
    steps.push({ label: "Pick lock", value, state: "set" });
  }
  return steps;
}

export interface ReadinessRow {
  label: string;
  ready: boolean;
  detail: string;
}

export function readinessRows(input: {
  connected: boolean;
  riotDisplayName: string | null;
  queue: QueueOption;
  choices: Choices;
}): ReadinessRow[] {
  const picks = pickChain(input.choices);
  const bans = banChain(input.choices);
  const banReady = !input.queue.hasBans || input.choices.ban_champ !== "";
  let banDetail: string;
  if (!input.queue.hasBans) banDetail = "This mode has no ban phase.";
  else if (input.choices.ban_champ) banDetail = bans.join(" → ");
  else banDetail = "Choose a primary ban.";
  return [
    {
      label: "League Client",
      ready: input.connected,
      detail: input.connected ? "Connected and responding." : "Open League and sign in.",
    },
    {
      label: "Riot profile",
      ready: input.riotDisplayName !== null,
      detail: input.riotDisplayName ?? "Waiting for the active League account.",
    },
    {
      label: "Pick chain",
      ready: input.choices.pick_champ !== "",
      detail: input.choices.pick_champ ? picks.join(" → ") : "Choose at least a primary pick.",
    },
    { label: "Ban chain", ready: banReady, detail: banDetail },
  ];
}

export interface TimelineItem {
  key: string;
  fromLog: boolean; // labelled with a status phase rather than a fixed step name
  label: string;
  detail: string;
  tone: "bad" | "active" | "done" | "idle";
}

const kTimelinePhases = new Set([
  "connected",
  "lobby",
  "queue",
  "readycheck",
  "champselect",
  "error",
]);

export function timelineItems(input: {
  log: readonly { message: string; phase: string; seq: number }[];
  currentPhase: string;
  running: boolean;
  connected: boolean;
  primaryPick: string;
}): TimelineItem[] {
  // The engine repeats its status every cycle while nothing changes; a run of identical
  // entries is one step of the timeline, not five.
  const steps: { message: string; phase: string; seq: number }[] = [];
  for (const entry of input.log) {
    if (!kTimelinePhases.has(entry.phase)) continue;
    const last = steps.at(-1);
    if (last && last.phase === entry.phase && last.message === entry.message) steps.pop();
    steps.push(entry);
  }
  const recent = steps.slice(-5);
  if (recent.length > 0) {
    return recent.map((e) => ({
      key: String(e.seq),
      fromLog: true,
      label: e.phase,
      detail: e.message,
      tone: e.phase === "error" ? "bad" : e.phase === input.currentPhase ? "active" : "done",
    }));
  }
  return [
    input.connected
      ? {
          key: "client",
          fromLog: false,
          label: "Client",
          detail: "League client detected.",
          tone: "done",
        }
      : {
          key: "client",
          fromLog: false,
          label: "Client",
          detail: "Waiting for League client.",
          tone: "idle",
        },
    input.running
      ? {
          key: "queue",
          fromLog: false,
          label: "Queue",
          detail: "Automation is watching queue state.",
          tone: "active",
        }
      : {
          key: "queue",
          fromLog: false,
          label: "Queue",
          detail: "Press Start when your draft plan is ready.",
          tone: "idle",
        },
    input.primaryPick
      ? {
          key: "champselect",
          fromLog: false,
          label: "Champion select",
          detail: `Ready to play ${input.primaryPick}.`,
          tone: "done",
        }
      : {
          key: "champselect",
          fromLog: false,
          label: "Champion select",
          detail: "Choose a primary pick first.",
          tone: "idle",
        },
  ];
}

export interface Diagnostic {
  title: string;
  detail: string;
  advice: string;
}

// Null when the card stays hidden: the status is fine.
export function diagnosticCard(
  status: AutoStatus,
  connected: boolean,
  primaryBan: string,
): Diagnostic | null {
  const message = status.message.toLowerCase();
  const troubled =
    status.phase === "error" || message.includes("result: false") || message.includes("not found");
  if (!troubled) return null;
  if (!connected) {
    return {
      title: "League Client disconnected",
      detail: "Automation cannot read champ select while League is closed or restarting.",
      advice: "Open League, sign in, then press Start again.",
    };
  }
  if (message.includes("ban") && (primaryBan === "" || message.includes("cid=0"))) {
    return {
      title: "No valid ban was available",
      detail:
        "The ban action appeared, but the configured ban chain did not resolve to a champion.",
      advice: "Choose a primary ban; backups are used if it is unavailable.",
    };
  }
  if (message.includes("pick") || message.includes("lock")) {
    return {
      title: "Champion lock did not complete",
      detail:
        "The selected champion may be unavailable, already chosen, or the turn may have changed.",
      advice: "Add backup picks and keep Brisvane running through champ select.",
    };
  }
  return {
    title: "Automation needs attention",
    detail: status.message,
    advice: "Run the simulation, then export the debug log if the issue repeats.",
  };
}

// The start section's colour for a status phase.
export type StatusTone = "muted" | "gold" | "green" | "blue" | "ready" | "secondary" | "red";

const kPhaseTones: Record<string, StatusTone> = {
  idle: "muted",
  connecting: "gold",
  waiting: "gold",
  endofgame: "gold",
  connected: "green",
  champselect: "green",
  lobby: "blue",
  queue: "blue",
  readycheck: "ready",
  ingame: "secondary",
  error: "red",
};

export function statusTone(phase: string): StatusTone {
  // Own members only, so a phase such as "constructor" is not read off the prototype.
  return Object.hasOwn(kPhaseTones, phase) ? (kPhaseTones[phase] as StatusTone) : "muted";
}
