import { isNewer } from "./version";

export interface ReleaseNote {
  tag: string;
  title: string;
  body: string;
}

const note = (tag: string, title: string, body: string): ReleaseNote => ({ tag, title, body });

const k157Faster = note(
  "Faster",
  "Less waiting on launch",
  "Brisvane now opens its window before the slower checks finish, so you can plan a draft sooner.",
);
const k157Installer = note(
  "Installer",
  "Smaller installer package",
  "The installer is lighter to download and finishes setting up more quickly.",
);
const k157Layout = note(
  "Layout",
  "Draft plan fits better",
  "The draft plan now fits smaller windows without hiding the start button.",
);

// The notes written for a release, keyed by the exact version text it shipped as.
export const kReleaseNotes: Readonly<Record<string, readonly ReleaseNote[]>> = {
  "1.0.68": [
    note(
      "Champion Picker",
      "Champion icons load faster",
      "The champion picker shows its icons sooner, even on a slow connection.",
    ),
    note(
      "Installer",
      "Faster offline asset setup",
      "Setting up the bundled champion art no longer waits for the network.",
    ),
    note(
      "Account",
      "Clearer password reset",
      "The password reset screen now says plainly where the reset e-mail went.",
    ),
  ],
  "1.0.67": [
    note(
      "Champion Art",
      "Champion icons recover better",
      "Icons that failed to download are fetched again instead of staying blank.",
    ),
    note(
      "Installer",
      "Faster setup with offline assets",
      "The installer unpacks the champion art it carries instead of downloading it again.",
    ),
    note(
      "Account",
      "Cleaner password reset flow",
      "Resetting a forgotten password now takes fewer steps and explains each one.",
    ),
  ],
  "1.0.66": [
    note(
      "Installer",
      "Offline assets no longer block setup",
      "Setup finishes even when the champion art cannot be reached right away.",
    ),
    note(
      "Account",
      "Password reset added",
      "You can now ask for a password reset e-mail straight from the sign-in screen.",
    ),
  ],
  "1.0.64": [
    note(
      "Account",
      "Profile menu opens reliably",
      "The profile menu now opens on the first click every time.",
    ),
    note(
      "Startup",
      "Faster first setup screen",
      "The first setup screen appears sooner after a fresh installation.",
    ),
    note(
      "Installer",
      "Duplicate app entries cleaned up",
      "Old duplicate Brisvane entries in the Windows app list are removed for you.",
    ),
  ],
  "1.0.62": [
    note(
      "Profile",
      "Riot profile menu opens correctly",
      "The Riot profile menu opens where you expect it and shows the right account.",
    ),
    note(
      "Installer",
      "One clean Windows app entry",
      "Brisvane now appears exactly once in the list of installed Windows apps.",
    ),
  ],
  "1.0.61": [
    note(
      "Installer",
      "One clean Windows app entry",
      "Updating no longer leaves a second Brisvane entry among your installed apps.",
    ),
    note(
      "Links",
      "Official website links",
      "Links inside the app now lead to the official Brisvane website.",
    ),
  ],
  "1.0.59": [
    note(
      "Themes",
      "Light theme cleanup",
      "The light theme now has readable contrast on every panel and button.",
    ),
    note(
      "Appearance",
      "Custom backgrounds",
      "You can choose your own background behind the app in the settings.",
    ),
    note(
      "Polish",
      "Cleaner menus and panels",
      "Menus and panels line up more neatly and use the same spacing throughout.",
    ),
  ],
  "1.0.58": [
    note(
      "Appearance",
      "Full app themes",
      "Themes now colour the whole app, not only its buttons and highlights.",
    ),
    note(
      "Backgrounds",
      "Subtle background presets",
      "A few quiet background presets are ready to pick in the settings.",
    ),
    note(
      "Champion Picker",
      "Cleaner picker toolbar",
      "The picker's search and filters sit together in one tidy toolbar.",
    ),
    note(
      "Polish",
      "Better themed panels",
      "Panels follow the chosen theme instead of keeping their old colours.",
    ),
  ],
  "1.0.57": [
    k157Faster,
    k157Installer,
    k157Layout,
    note(
      "Updates",
      "What is new appears correctly",
      "Release notes now show once for this version, even after a clean reinstall, then stay out of your way.",
    ),
  ],
  "1.0.56": [
    k157Faster,
    k157Installer,
    k157Layout,
    note(
      "Announcements",
      "No stale update popup",
      "An update notice you already dealt with no longer comes back after a restart.",
    ),
  ],
  "1.0.55": [
    note("Faster", "Quicker startup", "Brisvane starts noticeably faster on most machines."),
    note(
      "Tray",
      "Better close behavior",
      "Closing the window now minimizes Brisvane to the system tray by default, with a one-time reminder explaining where it went.",
    ),
    note(
      "Icon",
      "Cleaner Windows icon",
      "The app icon looks sharp in the taskbar, the tray and the Start menu.",
    ),
    note(
      "Settings",
      "Settings feel more reliable",
      "Changes in the settings are saved straight away and stay saved after a restart.",
    ),
    note(
      "Account",
      "Google sign-in improvements",
      "Signing in with Google finishes more reliably and returns you to the app.",
    ),
  ],
};

const kGenericNotes: readonly ReleaseNote[] = [
  note(
    "Updated",
    "Brisvane has been updated",
    "This version includes stability fixes, smoother app behavior, and polish across the desktop experience.",
  ),
];

export function notesFor(version: string): readonly ReleaseNote[] {
  return Object.hasOwn(kReleaseNotes, version) ? kReleaseNotes[version]! : kGenericNotes;
}

export interface ReleaseNotesFacts {
  version: string;
  lastSeen: string | null;
  // Some first-run setup was ever completed on this machine (guest or any Riot account).
  anySetupCompleted: boolean;
}

// "due": show the notes for this version; "remember": store the version as seen without notes;
// "nothing": the version is already the one seen. Only a machine with earlier traces (a version
// seen before, or a first-run setup finished, as after a reinstall over kept data) is shown
// notes: a fresh installation has nothing it was updated from, whatever notes its version has.
export function releaseNotesDecision(facts: ReleaseNotesFacts): "due" | "remember" | "nothing" {
  const { version, lastSeen } = facts;
  if (lastSeen === version) return "nothing";
  const traces = lastSeen !== null || facts.anySetupCompleted;
  return isNewer(version, lastSeen) && traces ? "due" : "remember";
}
