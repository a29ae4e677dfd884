import { isNewer } from "./version";

export const kReminderLimit = 3;

// What one minimum-version check decides: "ignore" leaves everything as it is (nothing set,
// "0.0.0", or our own version unknown), "too-old" locks non-administrators, "current" lifts the
// lock and forgets the reminders used.
export function minimumVersionVerdict(
  appVersion: string,
  minimumVersion: string,
): "ignore" | "too-old" | "current" {
  if (appVersion === "" || minimumVersion === "" || minimumVersion === "0.0.0") return "ignore";
  return isNewer(minimumVersion, appVersion) ? "too-old" : "current";
}

// `fields.min_version.stringValue` of the configuration document, or "" when absent.
export function readMinimumVersion(config: unknown): string {
  const fields = (config as { fields?: { min_version?: { stringValue?: unknown } } } | null)
    ?.fields;
  const value = fields?.min_version?.stringValue;
  return typeof value === "string" ? value : "";
}

export interface LockTexts {
  title: string;
  text: string;
  // The reminder button's label, or null once every reminder is used.
  remindLabel: string | null;
}

export function lockTexts(minimumVersion: string, remindersUsed: number): LockTexts {
  if (remindersUsed >= kReminderLimit) {
    return {
      title: "Update Required to Continue",
      text: `Brisvane cannot be used until you update to v${minimumVersion}.`,
      remindLabel: null,
    };
  }
  const left = kReminderLimit - remindersUsed;
  const reminders = `${left} reminder${left === 1 ? "" : "s"} left`;
  return {
    title: "Critical Update Available",
    text: `A critical update is available (v${minimumVersion}). You have ${reminders} before the app locks.`,
    remindLabel: `Remind me in 30 min (${reminders})`,
  };
}
